#compdef torvask
# zsh completion for torvask: installed as share/zsh/site-functions/_torvask.

# NAME: each NAME.000 here that matches what is typed, without regard to
# case (as torvask finds big files), whose NAME torvask takes (8 characters
# at most, a directory part counted). COUNT: how many big files of NAME are
# present, NAME.000 on without a gap.
_torvask() {
  setopt localoptions extendedglob nullglob
  local f dir number
  local -a names found
  integer n=0
  case $CURRENT in
  2)
    dir=${PREFIX%${PREFIX##*/}}
    for f in ${~${(b)dir}}*.(#i)000(-.); do
      (( $#f <= 12 )) && names+=(${f%.*})
    done
    compadd -M 'm:{a-zA-Z}={A-Za-z}' -a names
    ;;
  3)
    while (( n < 1000 )); do
      number=${(l:3::0:)n}
      found=( (#i)${~${(b)words[2]}}.$number(-.) )
      (( $#found )) || break
      (( n++ ))
    done
    (( n > 0 )) && compadd -- $n
    ;;
  esac
}

_torvask "$@"
