# bash completion for gauge-stream: its commands, each command's options, and files where a file
# goes (.png or .svg after render's --out, .json after to-json's -o).
_gauge_stream()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "dump check render to-json from-json --help" -- "$cur")
        return
    fi
    case $prev in
        --record|--value|--scale) return ;;
        --palette) mapfile -t COMPREPLY < <(compgen -W "light dark" -- "$cur"); return ;;
        --out) mapfile -t COMPREPLY < <(compgen -f -X '!*.@(png|svg)' -- "$cur"); compopt -o plusdirs 2>/dev/null; return ;;
        -o) mapfile -t COMPREPLY < <(compgen -f -X '!*.json' -- "$cur"); compopt -o plusdirs 2>/dev/null; return ;;
    esac
    local options=""
    case ${COMP_WORDS[1]} in
        dump) options="--record" ;;
        render) options="--record --value --scale --palette --out" ;;
        to-json) options="--record -o" ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
    fi
}
complete -F _gauge_stream gauge-stream
