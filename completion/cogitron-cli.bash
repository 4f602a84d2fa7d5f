# bash completion for cogitron-cli: its commands, each command's options, the values of
# --owner and --generation, and the pattern or vector file.

_cogitron_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'learn think list help --help -h --version -V' -- "$cur"))
        return
    fi

    local command=${words[1]} options files=0
    case $command in
        learn) options='--layers --rate --momentum --tolerance --timeout' files=1 ;;
        think) options='--owner --generation --threshold --timeout' files=1 ;;
        list) options='--owner --json' ;;
        *) return ;;
    esac

    case $prev in
        --layers | --rate | --momentum | --tolerance | --threshold | --timeout)
            return # a number or a duration: nothing to offer
            ;;
        --generation)
            COMPREPLY=($(compgen -W '0 -1 -2 -3 -4' -- "$cur"))
            return
            ;;
        --owner)
            COMPREPLY=($(compgen -W 'application/x-vnd.Halvane_Clavito
                application/x-vnd.Halvane_CogitronCli' -- "$cur"))
            return
            ;;
    esac
    $split && return

    # The words after the command: options with their values, and the one file.
    local i word given=0 options_ended=0
    for ((i = 2; i < cword; i++)); do
        word=${words[i]}
        if ((options_ended)) || [[ $word == - || $word != -* ]]; then
            given=$((given + 1))
        elif [[ $word == -- ]]; then
            options_ended=1
        elif [[ $word != *=* && $word != --json && $word != --help && $word != -h ]]; then
            i=$((i + 1)) # the option's value
        fi
    done

    if ((!options_ended)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    if ((files && given == 0)); then
        _filedir
    fi
}
complete -F _cogitron_cli cogitron-cli
