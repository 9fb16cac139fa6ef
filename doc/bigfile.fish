# fish completion for bigfile: installed as
# share/fish/vendor_completions.d/bigfile.fish.
# A new command or option goes in below (and into the bash and zsh
# completions: doc/check-options holds them together).

# The options that take a value in the next word (or after "=").
set -g __bigfile_valued --volume-size --exclude --dict --level --jobs -j -C -d --directory -n --count -x --cache-size \
    --strip-components --file --map --options

# The command as typed: the first word that is not an option of every
# command, which may come before it.
function __bigfile_command_word
    for word in (commandline -opc)[2..-1]
        switch $word
            case -q --quiet --raw-names
            case '*'
                echo $word
                return 0
        end
    end
    return 1
end

# The command it names: l, t and x are list, test and extract.
function __bigfile_command
    set -l word (__bigfile_command_word); or return 1
    switch $word
        case l
            echo list
        case t
            echo test
        case x
            echo extract
        case '*'
            echo $word
    end
end

# __bigfile_using COMMAND...: the command is one of these.
function __bigfile_using
    contains -- (__bigfile_command) $argv
end

# __bigfile_argument COMMAND N: the command is COMMAND and the word being
# typed is its argument N (from 0), options and their values not counted.
function __bigfile_argument
    set -l words (commandline -opc)
    set -l command (__bigfile_command); or return 1
    test "$command" = $argv[1]; or return 1
    set -l at (contains -i -- (__bigfile_command_word) $words)
    set -l n 0
    set -l after_options 0
    set -l skip 0
    for word in $words[(math $at + 1)..-1]
        if test $skip = 1
            set skip 0
        else if test $after_options = 1
            set n (math $n + 1)
        else if test "$word" = --
            set after_options 1
        else if contains -- $word $__bigfile_valued
            set skip 1
        else if test "$word" = -f; and test "$command" != mount
            set skip 1  # tar's -f NAME; mount's -f takes none
        else if test "$word" = -o; and test "$command" = mount
            set skip 1  # mount's -o OPTIONS; extract's -o takes none
        else if not string match -q -- '-?*' $word
            set n (math $n + 1)
        end
    end
    test $n = $argv[2]
end

# Set names: NAME for every file NAME.000 that matches what is typed,
# without regard to case (as bigfile finds big files), and directories to
# go on into.
function __bigfile_sets
    # "" where no directory is typed: an empty list would glob nothing
    set -l dir (string match -r '.*/' -- (commandline -ct); or echo '')
    for f in $dir*
        if test -d $f
            echo $f/
        else if string match -qri '\.000$' -- $f; and test -f $f
            string replace -r '\.[^.]*$' '' -- $f
        end
    end
end

complete -c bigfile -f

# Before the command.
set -l first 'not __bigfile_command'
complete -c bigfile -n $first -a pack -d 'pack a tree, or files and directories, into a set'
complete -c bigfile -n $first -a list -d 'list the entries, directories and totals of a set'
complete -c bigfile -n $first -a test -d 'decode the entries to nowhere and report failures'
complete -c bigfile -n $first -a extract -d 'write the tree as torvask would, or the data to standard output'
complete -c bigfile -n $first -a compare -d 'compare each entry with its file under DIR'
complete -c bigfile -n $first -a add -d 'add files and trees to a set, or replace its entries of the same names'
complete -c bigfile -n $first -a delete -d 'delete the entries the patterns match'
complete -c bigfile -n $first -a update -d 'replace the entries whose file below DIR differs, add the files the set lacks'
complete -c bigfile -n $first -a resplit -d 'cut the set into big files of another size'
complete -c bigfile -n $first -a mount -d 'show the set as a read-only folder on DIR (FUSE)'
complete -c bigfile -n $first -a explode -d 'decode one raw compressed stream to standard output'
complete -c bigfile -n $first -a implode -d 'compress data into one raw stream on standard output'
complete -c bigfile -n $first -a help -d 'the help, of bigfile or of a command'
complete -c bigfile -n $first -l version -d 'the version'
complete -c bigfile -n '__bigfile_using help' -a 'pack list test extract compare add delete update resplit mount explode implode'

# Every command's, also before it.
complete -c bigfile -n 'not __bigfile_using help' -s q -l quiet -d 'errors alone: no progress display, summary or warning'
complete -c bigfile -n 'not __bigfile_using help' -l raw-names -d 'names byte for byte, not through code page 437'
complete -c bigfile -n 'not __bigfile_using help' -s h -l help -d 'the help'

# pack NAME DIR|FILE...
complete -c bigfile -n '__bigfile_argument pack 0' -a '(__bigfile_sets)'
complete -c bigfile -n 'not __bigfile_argument pack 0; and __bigfile_using pack' -F
complete -c bigfile -n '__bigfile_using pack' -s C -l directory -x -a '(__fish_complete_directories)' -d 'store the PATHs by their paths below DIR'
complete -c bigfile -n '__bigfile_using pack' -l volume-size -x -a '160k 180k 320k 360k 720k 1.2M 1.44M 2.88M' -d 'largest big file'
complete -c bigfile -n '__bigfile_using pack' -s x -l exclude -x -d 'leave out the paths below the top that match'
complete -c bigfile -n '__bigfile_using pack' -s L -l follow-symlinks -d 'pack what a symlink inside the inputs points to'
complete -c bigfile -n '__bigfile_using pack' -l follow-outside -d '-L, and follow links that leave the inputs too'
complete -c bigfile -n '__bigfile_using pack' -l dos-names -a 'refuse shorten' -d 'refuse names DOS could not hold, or make them short'
complete -c bigfile -n '__bigfile_using pack' -l map -r -F -d 'write the names made short to FILE'
complete -c bigfile -n '__bigfile_using pack' -l skip-unstorable -d 'leave out what cannot be stored, and go on'
complete -c bigfile -n '__bigfile_using pack' -l auto -d 'each entry in the cheaper literal coding'
complete -c bigfile -n '__bigfile_using pack' -l binary -d 'every entry in the binary literal coding'
complete -c bigfile -n '__bigfile_using pack' -l ascii -d 'every entry in the ASCII literal coding'
complete -c bigfile -n '__bigfile_using pack' -l dict -x -a '1024 2048 4096' -d 'dictionary size'
complete -c bigfile -n '__bigfile_using pack' -l level -x -a 'fast default best' -d 'compression effort'
complete -c bigfile -n '__bigfile_using pack' -s j -l jobs -x -d 'compress on N threads'
complete -c bigfile -n '__bigfile_using pack' -l force -d 'replace an existing set of that name'
complete -c bigfile -n '__bigfile_using pack' -l wait -d 'wait for another pack or change of NAME to end'

# list, test and extract NAME [COUNT] [PATTERN...]
for command in list test extract compare
    complete -c bigfile -n "__bigfile_argument $command 0" -a '(__bigfile_sets)'
end
set -l reading '__bigfile_using list test extract compare'
complete -c bigfile -n $reading -s n -l count -x -d 'the set is N big files'
complete -c bigfile -n $reading -s x -l exclude -x -d 'leave out the entries PATTERN matches'
complete -c bigfile -n $reading -s j -l jobs -x -d 'decode N entries at once'
complete -c bigfile -n '__bigfile_using list' -l json -d 'the same as one JSON document'
complete -c bigfile -n '__bigfile_using list' -s 1 -l names -d 'only the paths, nothing decoded'
complete -c bigfile -n '__bigfile_using list' -s v -l verbose -d 'also where each entry lies'
complete -c bigfile -n '__bigfile_using extract' -s C -l directory -x -a '(__fish_complete_directories)' -d 'write into DIR'
complete -c bigfile -n '__bigfile_using extract' -s p -l stdout -d 'the decoded data to standard output'
complete -c bigfile -n '__bigfile_using extract' -s o -l overwrite -d 'replace an existing file'
complete -c bigfile -n '__bigfile_using extract' -s k -l skip-existing -d 'keep an existing file'
complete -c bigfile -n '__bigfile_using extract' -s d -x -a '(__fish_complete_directories)' -d 'write into DIR, as unzip spells it'
complete -c bigfile -n '__bigfile_using extract' -s O -d 'the decoded data to standard output, as tar spells it'
complete -c bigfile -n '__bigfile_using list test extract' -s f -l file -x -a '(__bigfile_sets)' -d 'the set NAME, as tar names it'
complete -c bigfile -n '__bigfile_using extract' -l strip-components -x -d 'leave out the first N levels of each path'
complete -c bigfile -n '__bigfile_using extract' -l flat -d 'every file into DIR itself'
complete -c bigfile -n '__bigfile_using extract' -s v -l verbose -d 'print each path written'
complete -c bigfile -n '__bigfile_argument compare 1' -a '(__fish_complete_directories)'
complete -c bigfile -n '__bigfile_using compare' -l extra -d 'also the files under DIR that no entry names'
complete -c bigfile -n '__bigfile_using compare' -l json -d 'the same as one JSON document'

# mount NAME DIR
# mount's -o: the options after those typed, with the commas between.
function __bigfile_mount_options
    set -l typed (string match -r '.*,' -- (commandline -ct); or echo '')
    for option in allow_other allow_root uid= gid= umask= ro
        echo $typed$option
    end
end
complete -c bigfile -n '__bigfile_argument mount 0' -a '(__bigfile_sets)'
complete -c bigfile -n '__bigfile_argument mount 1' -a '(__fish_complete_directories)'
complete -c bigfile -n '__bigfile_using mount' -s n -l count -x -d 'the set is N big files'
complete -c bigfile -n '__bigfile_using mount' -l cache-size -x -a '0 16M 64M 256M' -d 'keep up to SIZE of decoded data'
complete -c bigfile -n '__bigfile_using mount' -s o -l options -x -a '(__bigfile_mount_options)' -d 'who may read it, and the owner and modes shown'
complete -c bigfile -n '__bigfile_using mount' -s f -l foreground -d 'stay in the foreground until unmounted'
complete -c bigfile -n '__bigfile_using mount' -s j -l jobs -x -d 'decode N entries at once while mounting'

# add NAME PATH..., delete NAME PATTERN..., update NAME DIR, resplit NAME SIZE
for command in add delete update resplit
    complete -c bigfile -n "__bigfile_argument $command 0" -a '(__bigfile_sets)'
end
complete -c bigfile -n '__bigfile_using add' -F
complete -c bigfile -n '__bigfile_using add' -s C -l directory -x -a '(__fish_complete_directories)' -d 'store the PATHs by their paths below DIR'
complete -c bigfile -n '__bigfile_argument update 1' -a '(__fish_complete_directories)'
complete -c bigfile -n '__bigfile_argument resplit 1' -a '160k 180k 320k 360k 720k 1.2M 1.44M 2.88M'
set -l changing '__bigfile_using add delete update resplit'
complete -c bigfile -n $changing -l volume-size -x -a '160k 180k 320k 360k 720k 1.2M 1.44M 2.88M' -d 'largest big file'
complete -c bigfile -n $changing -l dry-run -d 'tell what would change, and change nothing'
complete -c bigfile -n $changing -l wait -d 'wait for another pack or change of NAME to end'
set -l adding '__bigfile_using add update'
complete -c bigfile -n $adding -s x -l exclude -x -d 'leave out the paths below DIR that match'
complete -c bigfile -n $adding -l dos-names -d 'refuse names DOS could not hold'
complete -c bigfile -n $adding -s L -l follow-symlinks -d 'pack what a symlink inside the inputs points to'
complete -c bigfile -n $adding -l follow-outside -d '-L, and follow links that leave the inputs too'
complete -c bigfile -n $adding -l skip-unstorable -d 'leave out what cannot be stored, and go on'
complete -c bigfile -n $adding -l auto -d 'each entry in the cheaper literal coding'
complete -c bigfile -n $adding -l binary -d 'every entry in the binary literal coding'
complete -c bigfile -n $adding -l ascii -d 'every entry in the ASCII literal coding'
complete -c bigfile -n $adding -l dict -x -a '1024 2048 4096' -d 'dictionary size'
complete -c bigfile -n $adding -l level -x -a 'fast default best' -d 'compression effort'
complete -c bigfile -n $adding -s j -l jobs -x -d 'compress on N threads'
complete -c bigfile -n '__bigfile_using delete' -s x -l exclude -x -d 'keep the entries PATTERN matches'
complete -c bigfile -n '__bigfile_using update' -l delete -d 'also drop the entries that name no file below DIR'

# explode [FILE] and implode [FILE]: a raw stream, or data
complete -c bigfile -n '__bigfile_argument explode 0' -F
complete -c bigfile -n '__bigfile_argument implode 0' -F
complete -c bigfile -n '__bigfile_using implode' -l binary -d 'the binary literal coding (default)'
complete -c bigfile -n '__bigfile_using implode' -l ascii -d 'the ASCII literal coding'
complete -c bigfile -n '__bigfile_using implode' -l dict -x -a '1024 2048 4096' -d 'dictionary size'
complete -c bigfile -n '__bigfile_using implode' -l level -x -a 'fast default best' -d 'compression effort'
