#!/usr/bin/env bash
# The command line in a real terminal: a command prints its result and ends,
# with no screen of the interactive program, no alternate screen and the
# terminal's title untouched; --help reads as a help; Ctrl+C ends a load that
# waits for its text on the terminal, and nothing is written; a refused text
# hands none of its control characters to the terminal; a profile of
# some MB goes through dump | load in a pipe and comes back byte for byte.
#
#   bash tests/tmux/commands.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init


# Before the first start there is no profile: a command says so and makes none.
tmux_start "$bin" groups
tmux_wait_exit 1 || tmux_fail "groups without profiles: the exit status is not 1"
tmux_expect_printed "talvero: There is no user profile at" "groups without profiles"
[ ! -e "$TMUX_DIR/home/.config/talvero" ] || tmux_fail "groups without profiles made some"

# The interactive program's first start makes the starter desktop; while it
# runs and holds the profiles, groups reads them.
tmux_start "$bin"
tmux_wait_for "OS2 INI File Management" || tmux_fail "first start: no main window"
HOME=$TMUX_DIR/home XDG_CONFIG_HOME=$TMUX_DIR/home/.config env -u USER_INI -u SYSTEM_INI "$bin" groups 2>&1 |
    grep -qF "Utilities" || tmux_fail "groups while the program runs did not read the user profile"
tmux_file_exit "first start"

tmux_start "$bin" groups
tmux_wait_exit 0 || tmux_fail "groups: the exit status is not 0"
tmux_expect_printed "Utilities" "groups"
tmux_expect_printed "  OS/2 Full Screen" "groups"
! tmux_printed "OS2 INI File Management" || tmux_fail "groups showed the interactive program"
[ "$(tmux_format '#{alternate_on}')" = 0 ] || tmux_fail "groups left the terminal in the alternate screen"

tmux_start "$bin" --help
tmux_wait_exit 0 || tmux_fail "--help: the exit status is not 0"
tmux_expect_printed "Usage: talvero [OPTIONS] COMMAND" "--help"
tmux_expect_printed "Exit status:" "--help"

tmux_start "$bin" frobnicate
tmux_wait_exit 2 || tmux_fail "an unknown command: the exit status is not 2"
tmux_expect_printed "talvero: unknown command 'frobnicate'; see 'talvero --help'" "an unknown command"

# A usage error points to the command's help.
tmux_start "$bin" extract
tmux_wait_exit 2 || tmux_fail "extract without a group: the exit status is not 2"
tmux_expect_printed "talvero: GROUP is required; see 'talvero extract --help'" "extract without a group"

# A profile of which one program's stored definition is damaged (Reversi's
# block made from the starter desktop's text form): the listing and the copy
# of its group leave it out, and say so, and end with 0.
HOME=$TMUX_DIR/home XDG_CONFIG_HOME=$TMUX_DIR/home/.config env -u USER_INI -u SYSTEM_INI "$bin" dump \
    "$TMUX_CONFIG/OS2.INI" | sed 's/^\(  "13" = b"\)PDEF/\1XDEF/' >"$TMUX_WORK/damaged.txt"
"$bin" load "$TMUX_WORK/damaged.txt" "$TMUX_WORK/DAMAGED.INI" || tmux_fail "the damaged profile was not made"
tmux_start "$bin" groups DAMAGED.INI
tmux_wait_exit 0 || tmux_fail "groups of a damaged profile: the exit status is not 0"
tmux_expect_printed '  Solitaire' "groups of a damaged profile"
tmux_expect_printed 'talvero: 1 program of the group "Games" of DAMAGED.INI is damaged: not listed, and cannot be copied' \
    "groups of a damaged profile"
! tmux_printed "Reversi" || tmux_fail "groups listed the damaged program"
# After -- a name is a name, also where it reads like an option.
tmux_start "$bin" --user DAMAGED.INI extract --to GAMES.INI -- Games
tmux_wait_exit 0 || tmux_fail "extract of a group with a damaged program: the exit status is not 0"
tmux_expect_printed 'extracted group "Games" with 2 programs to GAMES.INI (1 damaged left out)' "extract -- Games"
tmux_expect_printed 'talvero: 1 program of the group "Games" of the user profile is damaged: not copied' "extract -- Games"
tmux_start "$bin" --user DAMAGED.INI reload GAMES.INI Games -- --x
tmux_wait_exit 1 || tmux_fail "reload of a group --x that is not there: the exit status is not 1"
tmux_expect_printed 'talvero: GAMES.INI has no group "--x"' "reload -- --x"

# True once the command (the only child of the pane's shell) catches SIGINT:
# a Ctrl+C before that would end it by the signal's default action.
catches_sigint() {
    local pid mask
    pid=$(ps -o pid= --ppid "$(tmux_format '#{pane_pid}')" | tr -d ' ')
    [ -n "$pid" ] || return 1
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && (((16#$mask >> 1) & 1))
}

tmux_start "$bin" load - "$TMUX_WORK/NEW.INI"
tmux_until "$TMUX_TIMEOUT" catches_sigint || tmux_fail "load - did not start, or does not catch Ctrl+C"
sleep 0.3
tmux_running || tmux_fail "load - did not wait for its text"
tmux_type 'talvero profile text 1'
tmux_send Enter
tmux_send C-c
tmux_wait_exit 1 || tmux_fail "Ctrl+C did not end load -"
tmux_expect_printed "standard input was not read to its end; nothing was written" "load - and Ctrl+C"
[ ! -e "$TMUX_WORK/NEW.INI" ] || tmux_fail "load - wrote NEW.INI after Ctrl+C"
# A text whose first line holds an escape sequence that sets the terminal's
# title: load refuses it, names no such version and leaves the title alone.
printf 'talvero profile text 1\033]2;HOSTILE\007\napplication "A"\n' >"$TMUX_WORK/hostile.txt"
tmux_start "$bin" load hostile.txt HOSTILE.INI
tmux_wait_exit 1 || tmux_fail "load of a text with an escape sequence in its first line: the exit status is not 1"
[ "$(tmux_format '#{pane_title}')" != HOSTILE ] || tmux_fail "load handed the text's escape sequence to the terminal"
tmux_expect_printed "hostile.txt:1:22: this version of the text form is not known" "load of a hostile first line"
[ ! -e "$TMUX_WORK/HOSTILE.INI" ] || tmux_fail "load wrote HOSTILE.INI from a text it refused"
# A profile of 300 applications of 100 keys (3 MB, many times the pieces that
# dump writes and load reads) through a pipe of the shell, and back.
awk 'BEGIN {
    v = "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"
    print "talvero profile text 1"
    for (a = 0; a < 300; a++) {
        printf "application \"Application_%05d\"\n", a
        for (k = 0; k < 100; k++) printf "  \"Key_%07d\" = \"%s\"\n", a * 100 + k, substr(v, 1, 39 + (a * 37 + k * 11) % 61)
    }
}' >"$TMUX_WORK/big.txt"
tmux_start bash -c "'$bin' load big.txt BIG.INI && '$bin' dump BIG.INI | '$bin' load - COPY.INI &&
    '$bin' diff BIG.INI COPY.INI && '$bin' check COPY.INI"
tmux_wait_exit 0 || tmux_fail "load, dump | load, diff and check of a 3 MB profile did not all succeed"
tmux_expect_printed "COPY.INI: a valid profile (300 applications, 30,000 keys)" "check of the copy"
cmp -s "$TMUX_WORK/BIG.INI" "$TMUX_WORK/COPY.INI" || tmux_fail "dump | load did not give back the same bytes"
echo "commands.sh: ok"
