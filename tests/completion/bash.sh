#!/usr/bin/env bash
# The bash completion, as the shell calls it: COMP_WORDS and COMP_CWORD set,
# _talvero run, COMPREPLY read; against the real program, whose help it reads.
# Usage: bash.sh BUILD/talvero SOURCE_DIR
set -uo pipefail
talvero=$1
source "$2/scripts/completion/talvero.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub "two words"
touch A.INI "B C.INI" ./-- ./-dash.INI

failures=0
# complete WORD... : the replies for the last word, sorted, one a line.
complete_words() {
    COMP_WORDS=("$talvero" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _talvero
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
# expect "WORDS" "REPLY|REPLY|..." : the replies are exactly these.
expect() {
    local -a words
    read -ra words <<<"$1"
    [[ $1 == *" " ]] && words+=("")
    local got wanted
    got=$(complete_words "${words[@]}" | paste -sd '|')
    wanted=$(tr '|' '\n' <<<"$2" | sort | paste -sd '|')
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: talvero $1<TAB>: got [$got], wanted [$wanted]"
        failures=$((failures + 1))
    fi
}

# The commands are exactly those that the help lists.
commands=$("$talvero" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | paste -sd '|')
[[ $commands == *dump* && $commands == *check* ]] || { echo "FAIL: no commands in the help: $commands"; exit 1; }
expect " " "$commands"
expect "--user A.INI " "$commands"
expect "--system A.INI --user x.INI " "$commands"
expect "help " "$commands"

files="--|-dash.INI|A.INI|B C.INI|sub|two words"
while IFS=';' read -r words replies; do
    expect "$words" "$replies"
done <<EOF
d;delete|dump|diff
--us;--user
--user ;$files
--user A;A.INI
check ;$files
check A.INI B;B C.INI
check --j;--json
check -- -;--|-dash.INI
dump t;two words
diff A.INI ;$files
diff A.INI B.INI ;
backup ;sub|two words
extract G --to ;$files
extract G --to s;sub
extract --pro;--program
extract --program X ;
load --f;--force
load - ;$files
reload A.INI ;
help d;delete|dump|diff
EOF

# Every option that a command's help lists is offered after a dash.
for command in ${commands//|/ }; do
    options=$("$talvero" "$command" --help | sed -n '/^Options:/,/^$/p' |
        awk 'NR > 1 && NF { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }' | paste -sd '|')
    expect "$command -" "$options"
done

if ((failures > 0)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "bash completion: all cases passed"
