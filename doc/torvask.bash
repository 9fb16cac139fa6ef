# bash completion for torvask                                 -*- shell-script -*-
# Installed as share/bash-completion/completions/torvask; or source it.

# NAME: each NAME.000 here that matches what is typed, without regard to
# case (as torvask finds big files), whose NAME torvask takes (8 characters
# at most, a directory part counted). COUNT: how many big files of NAME are
# present, NAME.000 on without a gap.
_torvask() {
    local cur=${COMP_WORDS[COMP_CWORD]} f n=0 number restore
    COMPREPLY=()
    restore=$(shopt -p nocaseglob nullglob)
    shopt -s nocaseglob nullglob
    case $COMP_CWORD in
    1)
        for f in "$cur"*.000; do
            [[ -f $f ]] && ((${#f} <= 12)) && COMPREPLY+=("${f%.*}")
        done
        ;;
    2)
        # A pattern without a wildcard is never matched against the
        # directory, so the last digit is a bracket expression.
        local name=${COMP_WORDS[1]} found
        while ((n < 1000)); do
            printf -v number %03d "$n"
            found=("$name.${number:0:2}"["${number:2}"])
            [[ ${#found[@]} -gt 0 && -f ${found[0]} ]] || break
            ((n++))
        done
        ((n > 0)) && COMPREPLY=($(compgen -W "$n" -- "$cur"))
        ;;
    esac
    eval "$restore"
}
complete -F _torvask torvask
