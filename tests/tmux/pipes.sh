#!/usr/bin/env bash
# The command line in a real terminal and its shell's pipes: a file name with
# a title and clear-screen sequence, and one with a right-to-left override,
# are shown with stand-ins (the title stays, the screen is not cleared); a
# profile piped into dump - and check - is read; a dump into a pipe whose
# reader stops early ends with 1 and says so; diff tells a difference (1)
# from trouble (2).
#
#   bash tests/tmux/pipes.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init


# A profile of 12,000 keys (many times what a pipe holds), from a text form.
awk 'BEGIN {
    print "talvero profile text 1"
    for (a = 0; a < 300; a++) {
        printf "application \"App_%03d\"\n", a
        for (k = 0; k < 40; k++) printf "  \"Key_%04d\" = \"value %d of %d\"\n", k, k, a
    }
}' >"$TMUX_WORK/p.txt"
"$bin" load "$TMUX_WORK/p.txt" "$TMUX_WORK/P.INI" || tmux_fail "the fixture could not be made"
cp "$TMUX_WORK/P.INI" "$TMUX_WORK/$(printf 'e\033]2;FN\007\033[2J.INI')"
cp "$TMUX_WORK/P.INI" "$TMUX_WORK/$(printf '\342\200\256INI.exe')"

tmux_start bash -c "echo MARKER-BEFORE; '$bin' check e*.INI *INI.exe; echo \"status \$?\""
tmux_wait_exit 0 || tmux_fail "the shell did not end"
tmux_expect_printed "status 0" "check of the two names"
tmux_expect_printed "MARKER-BEFORE" "the screen was cleared by a file name"
[ "$(tmux_format '#{pane_title}')" != FN ] || tmux_fail "a file name set the terminal's title"
tmux_expect_printed ": a valid profile (300 applications, 12,000 keys)" "check of the names"
tmux_expect_printed "�INI.exe: a valid profile" "the right-to-left override is shown as a stand-in"

tmux_start bash -c "cat P.INI | '$bin' dump - | head -n 2; cat P.INI | '$bin' check -"
tmux_wait_exit 0 || tmux_fail "dump - and check - in a pipe"
tmux_expect_printed 'application "App_000"' "dump - read the profile from the pipe"
tmux_expect_printed "standard input: a valid profile (300 applications, 12,000 keys)" "check -"

tmux_start bash -c "'$bin' dump P.INI | head -c 1 >/dev/null; echo \"dump status \${PIPESTATUS[0]}\""
tmux_wait_exit 0 || tmux_fail "the shell did not end"
tmux_expect_printed "talvero: cannot write the output: Broken pipe" "dump into a pipe that closed early"
tmux_expect_printed "dump status 1" "dump into a pipe that closed early"

tmux_start bash -c "'$bin' diff P.INI P.INI; echo \"same \$?\"; '$bin' diff P.INI OS2SYS.INI; echo \"trouble \$?\""
tmux_wait_exit 0 || tmux_fail "the shell did not end"
tmux_expect_printed "same 0" "diff of a profile with itself"
tmux_expect_printed "trouble 2" "diff with a file that does not exist"
# get --raw writes a value that would steer the terminal into a pipe only.
"$bin" set "$TMUX_WORK/P.INI" App Steer --bytes "$(printf '\033]2;RAW\007\033[2J')" >/dev/null || tmux_fail "set of the fixture"
tmux_start bash -c "echo MARKER-RAW; '$bin' get P.INI App Steer --raw; echo \"raw status \$?\"; '$bin' get P.INI App Steer --raw | od -An -c | tr -s ' '"
tmux_wait_exit 0 || tmux_fail "the shell did not end"
tmux_expect_printed "raw status 1" "get --raw of an escape sequence at a terminal"
tmux_expect_printed "MARKER-RAW" "get --raw cleared the screen"
[ "$(tmux_format '#{pane_title}')" != RAW ] || tmux_fail "get --raw set the terminal's title"
tmux_expect_printed "033 ] 2 ; R A W" "get --raw into a pipe writes the bytes"
echo "pipes.sh: ok"
