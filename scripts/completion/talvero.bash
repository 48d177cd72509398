# bash completion for talvero.
#
# The commands, their options and their arguments come from the program's own
# help (`talvero --help`, `talvero COMMAND --help`), so a new command or option
# is completed as soon as the program has it.  A FILE (or A, B, TEXT) completes
# file names, a DIR directory names, help's COMMAND the commands.

# The program being completed, with a leading ~ expanded as the shell would.
_talvero_program() {
    local program=${COMP_WORDS[0]}
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    printf '%s' "$program"
}

# The lines of "NAME..." entries below the heading $2 in the help text $1.
_talvero_section() {
    local line in=0
    while IFS= read -r line; do
        if [[ $line == "$2:" ]]; then
            in=1
        elif [[ $in == 1 && $line == "  "[^\ ]* ]]; then
            printf '%s\n' "${line#  }"
        elif [[ $in == 1 && -n $line && $line != " "* ]]; then
            in=0
        fi
    done <<<"$1"
}

# The option names of a help text, one a line, each followed by a space and
# its value's name when it takes one ("--to FILE", "--json").
_talvero_options() {
    local entry names value name
    while IFS= read -r entry; do
        names=${entry%% *}
        value=
        [[ $entry =~ ^[^\ ]+\ ([A-Z][A-Z_]*)(\ |$) ]] && value=${BASH_REMATCH[1]}
        IFS=, read -ra names <<<"$names"
        for name in "${names[@]}"; do
            printf '%s %s\n' "$name" "$value"
        done
    done < <(_talvero_section "$1" Options)
}

# Completes the current word as the names of files (directories when $1 is
# "dir"), one per reply, spaces and all.
_talvero_files() {
    local IFS=$'\n'
    if [[ ${1:-} == dir ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
    compopt -o filenames 2>/dev/null
}

# What an argument or an option's value named $1 completes.
_talvero_value() {
    case $1 in
        DIR) _talvero_files dir ;;
        FILE | TEXT | A | B) _talvero_files ;;
        COMMAND) COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        *) COMPREPLY=() ;;
    esac
}

_talvero() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local program top help commands command="" i word value
    program=$(_talvero_program)
    top=$("$program" --help 2>/dev/null </dev/null) || return 0
    commands=$(_talvero_section "$top" Commands | while read -r name _; do printf '%s ' "$name"; done)

    # The command: the first word that is not a global option or its value.
    local -A takes=()
    while read -r name value; do takes[$name]=$value; done < <(_talvero_options "$top")
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            [[ -n ${word:+${takes[$word]:-}} ]] && ((i++))
            continue
        fi
        command=$word
        break
    done

    if [[ -z $command ]]; then
        local previous=${COMP_WORDS[COMP_CWORD - 1]}
        if ((COMP_CWORD > 1)) && [[ -n ${previous:+${takes[$previous]:-}} ]]; then
            _talvero_value "${takes[$previous]}"
        elif [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "${!takes[*]}" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return 0
    fi

    help=$("$program" "$command" --help 2>/dev/null </dev/null) || return 0
    takes=()
    while read -r name value; do takes[$name]=$value; done < <(_talvero_options "$help")
    local -a arguments=()
    local list=""
    # A list ("FILE  ..." of check) takes every word from its place on.
    while read -r name value; do
        arguments+=("$name")
        [[ $value == ...* ]] && list=$name
    done < <(_talvero_section "$help" Arguments)

    # Which argument the current word is: the count of the words before it
    # that are neither options nor their values, after "--" all of them.
    local previous=${COMP_WORDS[COMP_CWORD - 1]} place=0 ended=0
    for ((i = i + 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)) && [[ $word == -- ]]; then
            ended=1
        elif ((!ended)) && [[ $word == -* ]]; then
            [[ -n ${word:+${takes[$word]:-}} ]] && ((i++))
        else
            ((place++))
        fi
    done
    if ((!ended)) && [[ -n ${previous:+${takes[$previous]:-}} ]] && ((COMP_CWORD > 1)); then
        _talvero_value "${takes[$previous]}"
    elif ((!ended)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${!takes[*]}" -- "$cur"))
    elif ((place < ${#arguments[@]})); then
        _talvero_value "${arguments[place]}"
    elif [[ -n $list ]]; then
        _talvero_value "$list"
    fi
    return 0
}

complete -F _talvero talvero
