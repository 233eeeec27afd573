# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion of zarvesta-catalogue: the commands, each command's options
# and the values they take, folders for FOLDER and DIR, files for FILE and
# IMAGE. It needs nothing of the bash-completion package.

_zarvesta_catalogue_commands="info check export import compact poster remove demo site help"

# The options of a command; those that take a value end in "=".
_zarvesta_catalogue_options() {
    case "$1" in
    export) echo "--format= -o= --posters= --bom" ;;
    import) echo "--posters= --replace --truncate --strict --duplicates --follow-links" ;;
    compact | remove) echo "--dry-run --follow-links" ;;
    poster) echo "--follow-links" ;;
    demo) echo "--films= --seed= --follow-links" ;;
    site) echo "--title=" ;;
    esac
    echo "--help"
}

# What the n-th argument of a command is (counted from 1).
_zarvesta_catalogue_argument() {
    case "$1:$2" in
    help:1) echo command ;;
    *:1) echo folder ;;
    import:2 | poster:3) echo file ;;
    site:2) echo folder ;;
    remove:*) echo films ;;
    *) echo none ;;
    esac
}

_zarvesta_catalogue_reply() {
    local IFS=$'\n'
    case "$1" in
    folder) COMPREPLY=($(compgen -d -- "$2")) ;;
    file) COMPREPLY=($(compgen -f -- "$2")) ;;
    *) COMPREPLY=($(IFS=$' \t\n' compgen -W "$3" -- "$2")) ;;
    esac
}

_zarvesta_catalogue() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    # Bash splits "--format=js" into "--format", "=" and "js".
    [ "$cur" = "=" ] && cur=
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        _zarvesta_catalogue_reply words "$cur" "$_zarvesta_catalogue_commands --help --version"
        return
    fi
    local command="${COMP_WORDS[1]}" options i word value=
    options="$(_zarvesta_catalogue_options "$command" | tr "\n" " ")"
    local arguments=0 only_arguments=
    # Counts the arguments before the word, stepping over options and values.
    for ((i = 2; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        if [ -n "$value" ] && [ "$word" = "=" ]; then
            continue
        elif [ -n "$value" ]; then
            value=
        elif [ -z "$only_arguments" ] && [ "$word" = "--" ]; then
            only_arguments=1
        elif [ -z "$only_arguments" ] && [[ "$word" == -?* ]]; then
            [[ " $options " == *" $word= "* ]] && value="$word"
        else
            arguments=$((arguments + 1))
        fi
    done
    case "$value" in
    --format) _zarvesta_catalogue_reply words "$cur" "json csv" ;;
    -o) _zarvesta_catalogue_reply file "$cur" ;;
    --posters) _zarvesta_catalogue_reply folder "$cur" ;;
    --films | --seed | --title) ;;
    *)
        if [ -z "$only_arguments" ] && [[ "$cur" == -* ]]; then
            _zarvesta_catalogue_reply words "$cur" "$(echo $options | sed 's/=//g')"
        else
            _zarvesta_catalogue_reply "$(_zarvesta_catalogue_argument "$command" $((arguments + 1)))" \
                "$cur" "$_zarvesta_catalogue_commands"
            case "$(_zarvesta_catalogue_argument "$command" $((arguments + 1)))" in
            none | films) COMPREPLY=() ;;
            esac
        fi
        ;;
    esac
}

complete -o filenames -F _zarvesta_catalogue zarvesta-catalogue
