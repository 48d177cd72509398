#!/usr/bin/env bash
# A character code page 850 lacks, typed into an entry field in a real
# terminal: it is not typed, the status line says why, the letters around
# it are kept, and nothing is written.
#
#   bash tests/tmux/lacking.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init

cd "$TMUX_WORK" || exit 2
"$bin" set APP.INI Farben Hinter weiss >/dev/null || tmux_fail "set of the profile to browse"
before=$(md5sum APP.INI)
tmux_start "$bin" browse APP.INI
tmux_wait_for "Profile: C:" || tmux_fail "browse: the browser did not open"
tmux_send Tab
tmux_send F2
tmux_wait_for 'New text of "Hinter"' || tmux_fail "F2 did not open the Change dialog"
tmux_type "a€b"
tmux_wait_for "U+20AC is not in code page 850" || tmux_fail "the status line did not say why the euro sign was not typed"
tmux_wait_for "weissab" || tmux_fail "the letters around the euro sign were not typed"
tmux_send Escape
tmux_wait_gone 'New text of "Hinter"' || tmux_fail "Esc did not close the Change dialog"
tmux_send Escape
tmux_wait_gone "Profile: C:" || tmux_fail "Esc did not close the browser"
tmux_file_exit "browse"
[ "$(md5sum APP.INI)" = "$before" ] || tmux_fail "the cancelled change wrote APP.INI"
echo "lacking.sh: ok"
