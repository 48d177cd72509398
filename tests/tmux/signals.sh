#!/bin/bash
# Signals during a save, in a real terminal.  The program with the test save
# hook (build/tests/talvero_hooked) holds the save of the extraction into
# T.INI just before its rename; then a signal comes:
#   TERM, HUP, INT  the save is finished once released, the program ends as
#                   Exit ends it, with status 128 + the signal, T.INI holds
#                   the group and no temporary file is left;
#   USR1, QUIT      the process ends at once, its temporary file removed, the
#   RTMIN+3         terminal given back, T.INI as it was;
#   KILL            the temporary file stays behind; the next run that opens
#                   T.INI removes it.
# The command line holds SIGTERM over its saves the same way.
source "$(dirname "$0")/lib.sh"
hooked=${2:-}
[ -x "$hooked" ] || { echo "no hooked program given: skipped"; exit 77; }
tmux_init
hooked=$(tmux_program "$hooked")
hold=$TMUX_DIR/hold
empty_profile() { printf '\377\377\377\377\0\0\0\0\024\0\0\0\0\0\0\0\0\0\0\0' >"$1"; }
temps() { ls "$TMUX_WORK" | grep -c '^T\.INI\.tmp-' || true; }

# extract_held NOTE: T.INI is opened in dialog 102 and Reversi of Games
# extracted into it; returns once the save waits before its rename, with the
# program's process id in $program.
extract_held() {
    tmux_wait_for "OS2 INI File Management" || tmux_fail "$1: no main window"
    tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "$1"
    tmux_send Tab Tab
    tmux_name_file T
    tmux_wait_gone '"Restore from"' || tmux_fail "$1: dialog 102 did not end"
    tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100" "$1"
    tmux_send Tab Tab Down Enter
    tmux_wait_for "Reversi" || tmux_fail "$1: the programs of Games are not listed"
    tmux_send Tab Tab Space Tab Enter
    tmux_until "$TMUX_TIMEOUT" test -f "$hold/held" || tmux_fail "$1: the save of T.INI did not begin"
    program=$(head -n 1 "$hold/held")
    [ "$(temps)" = 1 ] || tmux_fail "$1: the held save has no temporary file"
}

start_held() {
    rm -rf "$hold" && mkdir -p "$hold" && mkfifo "$hold/release"
    empty_profile "$TMUX_WORK/T.INI"
    cp "$TMUX_WORK/T.INI" "$TMUX_DIR/T.before"
    export TALVERO_TEST_HOLD=rename:/T.INI TALVERO_TEST_HOLD_DIR=$hold
    TMUX_ENV="TALVERO_TEST_HOLD TALVERO_TEST_HOLD_DIR" tmux_start "$hooked"
}

for sig in TERM HUP INT; do
    start_held
    extract_held "$sig"
    kill -"$sig" "$program"
    # The signal is held: the program still runs, the save still waits.
    sleep 0.3
    tmux_running || tmux_fail "$sig: the program ended during the save"
    : >"$hold/release"  # opened, not written: the hook only waits for the open
    status=$(tmux_wait_exit) || tmux_fail "$sig: the program did not end"
    expected=$((128 + $(kill -l "$sig")))
    [ "$status" = "$expected" ] || tmux_fail "$sig: the exit status is $status, not $expected"
    grep -aqF Reversi "$TMUX_WORK/T.INI" || tmux_fail "$sig: T.INI does not hold the extracted program"
    [ "$(temps)" = 0 ] || tmux_fail "$sig: a temporary file was left"
    tmux_wait_format '#{alternate_on}' 0 || tmux_fail "$sig: the terminal was not given back"
done

for sig in USR1 QUIT RTMIN+3; do
    start_held
    extract_held "$sig"
    kill -"$sig" "$program"
    tmux_until "$TMUX_TIMEOUT" tmux_ended || tmux_fail "$sig: the program did not end"
    [ "$(temps)" = 0 ] || tmux_fail "$sig: the temporary file was left"
    cmp -s "$TMUX_DIR/T.before" "$TMUX_WORK/T.INI" || tmux_fail "$sig: T.INI was not left as it was"
    tmux_wait_format '#{alternate_on}' 0 || tmux_fail "$sig: the terminal was left in the alternate screen"
done

start_held
extract_held KILL
kill -KILL "$program"
tmux_until "$TMUX_TIMEOUT" tmux_ended || tmux_fail "KILL: the program did not end"
[ "$(temps)" = 1 ] || tmux_fail "KILL: the temporary file is not there"
cmp -s "$TMUX_DIR/T.before" "$TMUX_WORK/T.INI" || tmux_fail "KILL: T.INI was not left as it was"
# The next run that opens T.INI removes what the killed one left.
tmux_start "$(tmux_program "$1")"
tmux_wait_for "OS2 INI File Management" || tmux_fail "after KILL: no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "after KILL"
tmux_send Tab Tab
tmux_name_file T
tmux_wait_gone '"Restore from"' || tmux_fail "after KILL: dialog 102 did not end"
[ "$(temps)" = 0 ] || tmux_fail "after KILL: the killed run's temporary file was not removed"
tmux_file_exit "after KILL"

# The command line: its extraction's save held, a SIGTERM; the command ends
# its work and its saves, then ends with 143.
rm -rf "$hold" && mkdir -p "$hold" && mkfifo "$hold/release"
mkdir -p "$TMUX_DIR/cli/talvero" && cp "$TMUX_DIR/home/.config/talvero/"OS2*.INI "$TMUX_DIR/cli/talvero/"
TALVERO_TEST_HOLD=rename:/CLI.INI TALVERO_TEST_HOLD_DIR=$hold XDG_CONFIG_HOME=$TMUX_DIR/cli \
    env -u USER_INI -u SYSTEM_INI "$hooked" extract Games --to "$TMUX_WORK/CLI.INI" >/dev/null 2>&1 &
command=$!
tmux_until "$TMUX_TIMEOUT" test -f "$hold/held" || tmux_fail "command line: no save began"
kill -TERM "$command"
sleep 0.3
kill -0 "$command" 2>/dev/null || tmux_fail "command line: it ended during the save"
: >"$hold/release"
wait "$command"
status=$?
[ "$status" = 143 ] || tmux_fail "command line: the exit status is $status, not 143"
grep -aqF Reversi "$TMUX_WORK/CLI.INI" || tmux_fail "command line: CLI.INI does not hold the group"
ls "$TMUX_WORK" | grep -q '^CLI\.INI\.tmp-' && tmux_fail "command line: a temporary file was left"
echo "ok"
