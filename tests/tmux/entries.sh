#!/usr/bin/env bash
# The commands on single entries in a real terminal: set and get of a value
# with code page 850 letters, find without regard to case, a dry run's diff
# that writes nothing, a delete that must find its key ending with 1, and a
# key whose name holds an escape sequence shown as glyphs, never reaching
# the terminal; while the interactive program holds the profile, a change
# is refused and the file left whole.
#
#   bash tests/tmux/entries.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init


cd "$TMUX_WORK" || exit 2
tmux_start "$bin" set APP.INI "Größe" Fenster "breit und hoch"
tmux_wait_exit 0 || tmux_fail "set: the exit status is not 0"
tmux_expect_printed 'added "Fenster" of "Größe" in APP.INI' "set"
tmux_start "$bin" get APP.INI "Größe" Fenster
tmux_wait_exit 0 || tmux_fail "get: the exit status is not 0"
tmux_expect_printed '"breit und hoch"' "get"
tmux_start "$bin" find -i "GRÖSSE" APP.INI
tmux_wait_exit 1 || tmux_fail "find of a text that is not there: the exit status is not 1"
tmux_start "$bin" find -i "GRÖ" APP.INI
tmux_wait_exit 0 || tmux_fail "find -i: the exit status is not 0"
tmux_expect_printed 'APP.INI: application "Größe"' "find -i"

before=$(md5sum APP.INI)
tmux_start "$bin" delete APP.INI "Größe" --dry-run
tmux_wait_exit 0 || tmux_fail "delete --dry-run: the exit status is not 0"
tmux_expect_printed '-application "Größe"' "delete --dry-run"
[ "$(md5sum APP.INI)" = "$before" ] || tmux_fail "the dry run wrote APP.INI"
tmux_start "$bin" delete APP.INI "Größe" Nichts --existing
tmux_wait_exit 1 || tmux_fail "delete --existing of a key that is not there: the exit status is not 1"
tmux_expect_printed 'has no key "Nichts"; nothing was changed' "delete --existing"

# A key named with an escape sequence that would set the terminal's title.
"$bin" set APP.INI Feind "$(printf 'x\033]2;HOSTILE\007')" v >/dev/null || tmux_fail "set of a hostile name"
tmux_start "$bin" list APP.INI Feind
tmux_wait_exit 0 || tmux_fail "list of a hostile name: the exit status is not 0"
[ "$(tmux_format '#{pane_title}')" != HOSTILE ] || tmux_fail "list handed the name's escape sequence to the terminal"
tmux_expect_printed '"x←]2;HOSTILE•"' "list of a hostile name"

# While the interactive program holds the profile, a change is refused and
# the file stays as it was; a read goes on.
before=$(md5sum APP.INI)
tmux_start "$bin" browse APP.INI
tmux_wait_for "Profile: C:" || tmux_fail "browse: the browser did not open"
"$bin" set APP.INI "Größe" Fenster schmal >"$TMUX_WORK/out" 2>&1 && tmux_fail "set while another Talvero holds the file succeeded"
grep -qF "in use" "$TMUX_WORK/out" || tmux_fail "set while the file is held: $(cat "$TMUX_WORK/out")"
"$bin" get APP.INI "Größe" Fenster | grep -qF '"breit und hoch"' || tmux_fail "get while the file is held"
[ "$(md5sum APP.INI)" = "$before" ] || tmux_fail "the refused set wrote APP.INI"
tmux_send Escape
tmux_wait_gone "Profile: C:" || tmux_fail "Esc did not close the browser"
tmux_file_exit "browse"
echo "entries.sh: ok"
