#compdef bigfile
# zsh completion for bigfile: installed as share/zsh/site-functions/_bigfile.
# A new command or option goes into _bigfile_command_options below (and into
# the bash and fish completions: doc/check-options holds them together).

# Set names: NAME for every file NAME.000 that matches what is typed,
# without regard to case (as bigfile finds big files), and directories to go
# on into.
_bigfile_sets() {
  setopt localoptions extendedglob nullglob
  local f dir=${PREFIX%${PREFIX##*/}}
  local -a names
  for f in ${~${(b)dir}}*.(#i)000(-.); do
    names+=(${f%.*})
  done
  compadd -M 'm:{a-zA-Z}={A-Za-z}' -a names
  _path_files -/
}

# The options of every command, which may also come before it.
_bigfile_common=(
  '(-q --quiet)'{-q,--quiet}'[errors alone: no progress display, summary or warning]'
  '--raw-names[names byte for byte, not through code page 437]'
)

# The options and arguments of one command, as _arguments takes them.
_bigfile_command_options() {
  local -a patterns=(
    '(-n --count)'{-n+,--count=}'[the set is N big files]:count: '
    '*'{-x+,--exclude=}'[leave out the entries PATTERN matches]:pattern: '
    '(-j --jobs)'{-j+,--jobs=}'[decode N entries at once]:jobs: '
    '(-f --file)'{-f+,--file=}'[the set NAME, as tar names it]:set:_bigfile_sets'
    '1:set:_bigfile_sets'
    '*:count or pattern: '
  )
  # The options that say how files are stored and compressed, of pack and
  # of the commands that add files to a set.
  local -a packing=(
    '*'{-x+,--exclude=}'[leave out the paths below DIR that match]:pattern: '
    '(-L --follow-symlinks)'{-L,--follow-symlinks}'[pack what a symlink inside the inputs points to]'
    '--follow-outside[-L, and follow links that leave the inputs too]'
    '--dos-names[refuse names DOS could not hold]'
    '--skip-unstorable[leave out what cannot be stored, and go on]'
    '(--auto --binary --ascii)--auto[each entry in the cheaper literal coding]'
    '(--auto --binary --ascii)--binary[every entry in the binary literal coding]'
    '(--auto --binary --ascii)--ascii[every entry in the ASCII literal coding]'
    '--dict=[dictionary size]:size:(1024 2048 4096)'
    '--level=[compression effort]:level:(fast default best)'
    '(-j --jobs)'{-j+,--jobs=}'[compress on N threads]:jobs: '
  )
  # Of the commands that change a set.
  local -a changing=(
    '--volume-size=[largest big file]:size:(160k 180k 320k 360k 720k 1.2M 1.44M 2.88M)'
    '--dry-run[tell what would change, and change nothing]'
    '--wait[wait for another pack or change of NAME to end]'
    '1:set:_bigfile_sets'
  )
  case $1 in
  pack)
    reply=(
      '(-C --directory)'{-C+,--directory=}'[store the PATHs by their paths below DIR]:directory:_path_files -/'
      '--volume-size=[largest big file]:size:(160k 180k 320k 360k 720k 1.2M 1.44M 2.88M)'
      '*'{-x+,--exclude=}'[leave out the paths below the top that match]:pattern: '
      '(-L --follow-symlinks)'{-L,--follow-symlinks}'[pack what a symlink inside the inputs points to]'
      '--follow-outside[-L, and follow links that leave the inputs too]'
      '--dos-names=-[refuse names DOS could not hold, or make them short]::how:(refuse shorten)'
      '--map=[write the names made short to FILE]:file:_files'
      '--skip-unstorable[leave out what cannot be stored, and go on]'
      '(--auto --binary --ascii)--auto[each entry in the cheaper literal coding]'
      '(--auto --binary --ascii)--binary[every entry in the binary literal coding]'
      '(--auto --binary --ascii)--ascii[every entry in the ASCII literal coding]'
      '--dict=[dictionary size]:size:(1024 2048 4096)'
      '--level=[compression effort]:level:(fast default best)'
      '(-j --jobs)'{-j+,--jobs=}'[compress on N threads]:jobs: '
      '--force[replace an existing set of that name]'
      '--wait[wait for another pack or change of NAME to end]'
      '1:set:_bigfile_sets'
      '*:directory or file:_files'
    ) ;;
  list)
    reply=(
      $patterns
      '(-1 --names)--json[the same as one JSON document]'
      '(-1 --names -v --verbose)'{-v,--verbose}'[also where each entry lies]'
      '(--json -1 --names -v --verbose)'{-1,--names}'[only the paths, nothing decoded]'
    ) ;;
  test)
    reply=($patterns) ;;
  extract)
    reply=(
      $patterns
      '(-p --stdout -O)'{-C+,--directory=}'[write into DIR]:directory:_path_files -/'
      '(-p --stdout -O)-d+[write into DIR, as unzip spells it]:directory:_path_files -/'
      '(-C -d --directory --overwrite --skip-existing --strip-components --flat -v --verbose)'{-p,--stdout}'[the decoded data to standard output]'
      '(-C -d --directory --overwrite --skip-existing --strip-components --flat -v --verbose)-O[the decoded data to standard output, as tar spells it]'
      '(-k --skip-existing -p --stdout -O)'{-o,--overwrite}'[replace an existing file]'
      '(-o --overwrite -p --stdout -O)'{-k,--skip-existing}'[keep an existing file]'
      '(--flat -p --stdout)--strip-components=[leave out the first N levels of each path]:levels: '
      '(--strip-components -p --stdout)--flat[every file into DIR itself]'
      '(-v --verbose)'{-v,--verbose}'[print each path written]'
    ) ;;
  compare)
    reply=(
      '(-n --count)'{-n+,--count=}'[the set is N big files]:count: '
      '*'{-x+,--exclude=}'[leave out the entries PATTERN matches]:pattern: '
      '(-j --jobs)'{-j+,--jobs=}'[compare N entries at once]:jobs: '
      '--extra[also the files under DIR that no entry names]'
      '--json[the same as one JSON document]'
      '1:set:_bigfile_sets'
      '2:directory:_path_files -/'
      '*:pattern: '
    ) ;;
  add)
    reply=($packing $changing '*:path:_files'
      '(-C --directory)'{-C+,--directory=}'[store the PATHs by their paths below DIR]:directory:_path_files -/') ;;
  delete)
    reply=($changing '*'{-x+,--exclude=}'[keep the entries PATTERN matches]:pattern: ' '*:pattern: ') ;;
  update)
    reply=($packing $changing '--delete[also drop the entries that name no file below DIR]' '2:tree:_path_files -/') ;;
  resplit)
    reply=($changing '2:size:(160k 180k 320k 360k 720k 1.2M 1.44M 2.88M)') ;;
  mount)
    reply=(
      '(-n --count)'{-n+,--count=}'[the set is N big files]:count: '
      '--cache-size=[keep up to SIZE of decoded data]:size:(0 16M 64M 256M)'
      '*'{-o+,--options=}'[who may read it, and the owner and modes shown]:options:_sequence compadd -S "" - allow_other allow_root uid= gid= umask= ro'
      '(-f --foreground)'{-f,--foreground}'[stay in the foreground until unmounted]'
      '(-j --jobs)'{-j+,--jobs=}'[decode N entries at once while mounting]:jobs: '
      '1:set:_bigfile_sets'
      '2:directory:_path_files -/'
    ) ;;
  explode)
    reply=('1:stream:_files') ;;
  implode)
    reply=(
      '(--binary --ascii)--binary[the binary literal coding (default)]'
      '(--binary --ascii)--ascii[the ASCII literal coding]'
      '--dict=[dictionary size]:size:(1024 2048 4096)'
      '--level=[compression effort]:level:(fast default best)'
      '1:data:_files'
    ) ;;
  *)
    return 1 ;;
  esac
  reply+=($_bigfile_common '(- *)'{-h,--help}'[the help of the command]')
}

_bigfile() {
  local curcontext=$curcontext state line
  local -a reply
  typeset -A opt_args
  _arguments -C $_bigfile_common \
    '(- *)'{-h,--help}'[the help]' \
    '(- *)--version[the version]' \
    '1:command:->command' \
    '*::argument:->argument' && return
  case $state in
  command)
    local -a commands=(
      'pack:pack a tree, or files and directories, into a set'
      'list:list the entries, directories and totals of a set'
      'test:decode the entries to nowhere and report failures'
      'extract:write the tree as torvask would, or the data to standard output'
      'compare:compare each entry with its file under DIR'
      'add:add files and trees to a set, or replace its entries of the same names'
      'delete:delete the entries the patterns match'
      'update:replace the entries whose file below DIR differs, add the files the set lacks'
      'resplit:cut the set into big files of another size'
      'mount:show the set as a read-only folder on DIR (FUSE)'
      'explode:decode one raw compressed stream to standard output'
      'implode:compress data into one raw stream on standard output'
      'help:the help, of bigfile or of a command'
    )
    _describe -t commands command commands ;;
  argument)
    curcontext=${curcontext%:*:*}:bigfile-$words[1]:
    if [[ $words[1] == help ]]; then
      (( CURRENT == 2 )) && compadd pack list test extract compare add delete update resplit mount explode implode
      return
    fi
    # l, t and x are list, test and extract.
    local command=$words[1]
    case $command in
    l) command=list ;;
    t) command=test ;;
    x) command=extract ;;
    esac
    _bigfile_command_options $command || return 1
    _arguments -S $reply ;;
  esac
}

_bigfile "$@"
