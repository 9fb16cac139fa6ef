# bash completion for bigfile                                -*- shell-script -*-
# Installed as share/bash-completion/completions/bigfile; or source it.

# Set names: NAME for every file NAME.000 that matches what is typed, without
# regard to case (as bigfile finds big files), and directories to go on into.
_bigfile_sets() {
    local cur=$1 f
    local restore
    restore=$(shopt -p nocaseglob nullglob)
    shopt -s nocaseglob nullglob
    for f in "$cur"*.000; do
        [[ -f $f ]] && COMPREPLY+=("${f%.*}")
    done
    eval "$restore"
    _bigfile_dirs "$cur"
}

# Files and directories: what pack packs, and --map's file.
_bigfile_paths() {
    local p
    while IFS= read -r p; do
        COMPREPLY+=("$p")
    done < <(compgen -f -- "$1")
    compopt -o filenames 2>/dev/null
}

# Directories, each as its name: readline quotes what needs it and, for a
# directory, adds the one slash and no space (a slash of our own would be
# doubled).
_bigfile_dirs() { _bigfile_names -d "$1"; }

# Files and directories: the FILE of explode and implode.
_bigfile_files() { _bigfile_names -f "$1"; }

# _bigfile_names -d|-f WORD: the names compgen gives for the word, one
# each, whatever they hold.
_bigfile_names() {
    local name
    while IFS= read -r name; do
        COMPREPLY+=("$name")
    done < <(compgen "$1" -- "$2")
    compopt -o filenames 2>/dev/null
}

_bigfile() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local option=""
    COMPREPLY=()

    # The command: the first word that is not an option of every command,
    # which may come before it.
    local i command="" at=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -q|--quiet|--raw-names) ;;
        *) command=${COMP_WORDS[i]} at=$i; break ;;
        esac
    done
    if [[ -z $command && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version --quiet -q --raw-names" -- "$cur"))
        return
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "pack list test extract compare add delete update resplit mount explode implode help" -- "$cur"))
        return
    fi
    # l, t and x are list, test and extract.
    case $command in
    l) command=list ;;
    t) command=test ;;
    x) command=extract ;;
    esac

    local options
    case $command in
    help)    [[ $at == $((COMP_CWORD - 1)) ]] && COMPREPLY=($(compgen -W "pack list test extract compare add delete update resplit mount explode implode" -- "$cur"))
             return ;;
    pack)    options="-C --directory --volume-size --exclude -x -L --follow-symlinks --follow-outside --dos-names
                      --map --skip-unstorable --raw-names --auto --binary --ascii
                      --dict --level --jobs -j --force --wait --quiet -q --help -h" ;;
    list)    options="--file -f --count -n --exclude -x --json --names -1 --verbose -v --jobs -j --raw-names --quiet -q --help
                      -h" ;;
    test)    options="--file -f --count -n --exclude -x --jobs -j --raw-names --quiet -q --help -h" ;;
    extract) options="--file -f --count -n --exclude -x -C --directory -d --stdout -p -O --overwrite -o --skip-existing -k
                      --strip-components --flat --jobs -j --raw-names --verbose -v --quiet -q --help -h" ;;
    compare) options="--count -n --exclude -x --extra --json --jobs -j --raw-names --quiet -q --help -h" ;;
    add)     options="-C --directory --volume-size --exclude -x -L --follow-symlinks --follow-outside --dos-names --skip-unstorable
                      --raw-names --auto --binary --ascii --dict --level --jobs -j --dry-run --wait --quiet -q --help -h" ;;
    delete)  options="--exclude -x --volume-size --raw-names --dry-run --wait --quiet -q --help -h" ;;
    update)  options="--delete --volume-size --exclude -x -L --follow-symlinks --follow-outside --dos-names
                      --skip-unstorable --raw-names --auto --binary --ascii --dict --level --jobs -j --dry-run --wait
                      --quiet -q --help -h" ;;
    resplit) options="--volume-size --raw-names --dry-run --wait --quiet -q --help -h" ;;
    mount)   options="--count -n --cache-size --options -o --foreground -f --jobs -j --raw-names --quiet -q --help -h" ;;
    explode) options="--raw-names --quiet -q --help -h" ;;
    implode) options="--binary --ascii --dict --level --raw-names --quiet -q --help -h" ;;
    *)       return ;;
    esac

    # The value of an option: "--level best", "--level=best" (readline breaks
    # the word at "=", so the option is then one or two words back).
    # An option whose value may be left out takes one only after "=".
    if [[ $cur == = ]]; then
        option=$prev=
        cur=""
    elif [[ $prev == = ]] && ((COMP_CWORD >= 3)); then
        option=${COMP_WORDS[COMP_CWORD-2]}=
    elif [[ $prev == -* ]]; then
        option=$prev
    fi
    case $option in
    --dos-names=)
        COMPREPLY=($(compgen -W "refuse shorten" -- "$cur"))
        return ;;
    *=)
        option=${option%=} ;;
    esac
    case $option in
    --level)
        COMPREPLY=($(compgen -W "fast default best" -- "$cur"))
        return ;;
    --dict)
        COMPREPLY=($(compgen -W "1024 2048 4096" -- "$cur"))
        return ;;
    --volume-size)
        COMPREPLY=($(compgen -W "160k 180k 320k 360k 720k 1.2M 1.44M 2.88M" -- "$cur"))
        return ;;
    --cache-size)
        COMPREPLY=($(compgen -W "0 16M 64M 256M" -- "$cur"))
        return ;;
    -o|--options)
        # mount's, one after another with commas (extract's -o takes none)
        if [[ $command == mount ]]; then
            COMPREPLY=($(compgen -P "${cur%"${cur##*,}"}" -W "allow_other allow_root uid= gid= umask= ro" -- "${cur##*,}"))
            compopt -o nospace 2>/dev/null
            return
        fi ;;
    --exclude|--jobs|-j|-x|--count|-n|--strip-components)
        return ;;
    -C|-d|--directory)
        _bigfile_dirs "$cur"
        return ;;
    -f|--file)
        [[ $command != mount ]] && _bigfile_sets "$cur"
        return ;;
    --map)
        _bigfile_paths "$cur"
        return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Which argument this is: count the words before it that are neither
    # options nor the values of options.
    local word argument=0 after_options=0
    for ((i = at + 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((after_options)) || [[ $word != -?* ]]; then
            [[ $word == = || ${COMP_WORDS[i-1]} == = ]] && continue
            case ${COMP_WORDS[i-1]} in
            --volume-size|--exclude|--dict|--level|--jobs|-j|-C|-d|--directory|-n|--count|-x|--cache-size|--strip-components|--file|--map|--options)
                ((after_options)) || continue ;;
            -f) [[ $command == mount ]] || ((after_options)) || continue ;;
            -o) [[ $command != mount ]] || ((after_options)) || continue ;;
            esac
            ((argument++))
        elif [[ $word == -- ]]; then
            after_options=1
        fi
    done

    case $command:$argument in
    pack:0)                  _bigfile_sets "$cur" ;;  # a new set, or one to --force
    pack:*)                  _bigfile_paths "$cur" ;;  # a DIR or FILE to pack, or a PATH below -C's
    list:0|test:0|extract:0|compare:0|mount:0) _bigfile_sets "$cur" ;;
    compare:1)               _bigfile_dirs "$cur" ;;
    add:0|delete:0|update:0|resplit:0) _bigfile_sets "$cur" ;;
    add:*)                   _bigfile_paths "$cur" ;;  # a FILE or DIR to add, or a PATH below -C's
    update:1)                _bigfile_dirs "$cur" ;;
    mount:1)                 _bigfile_dirs "$cur" ;;
    explode:0|implode:0)     _bigfile_files "$cur" ;;
    esac
}
complete -F _bigfile bigfile
