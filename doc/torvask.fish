# fish completion for torvask: installed as
# share/fish/vendor_completions.d/torvask.fish.

# NAME: each NAME.000 here that matches what is typed, without regard to
# case (as torvask finds big files), whose NAME torvask takes (8 characters
# at most, a directory part counted).
function __torvask_names
    # "" where no directory is typed: an empty list would glob nothing
    set -l dir (string match -r '.*/' -- (commandline -ct); or echo '')
    for f in $dir*
        if string match -qri '\.000$' -- $f; and test -f $f; and test (string length -- $f) -le 12
            string replace -r '\.[^.]*$' '' -- $f
        end
    end
end

# COUNT: how many big files of NAME are present, NAME.000 on without a gap.
function __torvask_count
    set -l name (commandline -opc)[2]
    set -l dir (string match -r '.*/' -- $name; or echo '')
    set -l present
    for f in $dir*
        test -f $f; and set -a present (string lower -- $f)
    end
    set -l n 0
    while test $n -lt 1000; and contains -- (string lower -- $name.(printf %03d $n)) $present
        set n (math $n + 1)
    end
    test $n -gt 0; and echo $n
end

function __torvask_at  # __torvask_at N: the word being typed is argument N
    test (count (commandline -opc)) -eq $argv[1]
end

complete -c torvask -f
complete -c torvask -n '__torvask_at 1' -a '(__torvask_names)' -d 'big-file set'
complete -c torvask -n '__torvask_at 2' -a '(__torvask_count)' -d 'big files present'
