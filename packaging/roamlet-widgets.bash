# Bash completion for roamlet-widgets: commands, their options, and the values those options take
# (widget kinds, families, devices, formats, controls), with folder names for folder options.

_roamlet_widgets() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="inspect catalogue timeline press render serve"
    local kinds="Roamlet_Widgets Roamlet_Widgets2 Roamlet_Widgets3 Roamlet_Widgets4 Roamlet_Widgets5"
    local families="systemSmall systemMedium systemLarge accessoryRectangular accessoryInline accessoryCircular"
    local devices="393x852 390x844 430x932 428x926 414x896 414x736 375x812 375x667 360x780"
    local controls="com.pemo.Roamlet.newMemory com.pemo.Roamlet.latest com.pemo.Roamlet.latestRoute"
    COMPREPLY=()

    # The command is the first word that is not an option.
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -*) ;;
        *)
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done

    # Values of the option just typed.
    case $prev in
    --container | --out)
        # One folder name a line, spaces and all.
        local IFS=$'\n'
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --widget) COMPREPLY=($(compgen -W "$kinds" -- "$cur")); return ;;
    --family) COMPREPLY=($(compgen -W "$families" -- "$cur")); return ;;
    --device) COMPREPLY=($(compgen -W "$devices" -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "png svg" -- "$cur")); return ;;
    --scale) COMPREPLY=($(compgen -W "1 2 3" -- "$cur")); return ;;
    --appearance) COMPREPLY=($(compgen -W "light dark" -- "$cur")); return ;;
    --png-compression) COMPREPLY=($(compgen -W "fast small" -- "$cur")); return ;;
    --request) COMPREPLY=($(compgen -W "placeholder snapshot timeline" -- "$cur")); return ;;
    --system-version) COMPREPLY=($(compgen -W "17.4 18.0" -- "$cur")); return ;;
    esac

    local options
    case $command in
    "")
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
        ;;
    inspect) options="--container --json --help" ;;
    catalogue) options="--system-version --json --help" ;;
    timeline) options="--container --widget --request --json --help" ;;
    press) options="--system-version --json --help" ;;
    render) options="--container --out --widget --family --scale --format --png-compression --appearance --device --system-version --sheet --describe --help" ;;
    serve) options="--container --bind --port --system-version --appearance --device --open --help" ;;
    *) return ;;
    esac

    if [[ $command == press && $cur != -* ]]; then
        COMPREPLY=($(compgen -W "$controls" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}

complete -F _roamlet_widgets roamlet-widgets
