#!/usr/bin/env bash
# What the terminal's type changes, in a real terminal: the title the shell
# had comes back when the program ends (tmux and xterm keep a title stack);
# the File pulldown's hot-key letters are underlined, in colour too;
# under TERM=linux, whose description calls ESC [ Z no Shift+Tab, Shift+Tab
# still moves back through a dialog, and Esc alone and Alt+F still work.
#
#   bash tests/tmux/terminals.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init

# The program after a title of the shell's own.
with_title() { printf '\033]2;%s\007' "the shell"; sleep 0.2; exec "$@"; }
export -f with_title

for term in "$TMUX_TERM" xterm-256color; do
    export TERM=$term
    TMUX_ENV=TERM tmux_start bash -c 'with_title "$@"' with_title "$bin"
    tmux_wait_for "OS2 INI File Management" || tmux_fail "$term: no main window"
    tmux_wait_title "OS2 INI File Management" || tmux_fail "$term: the program did not set its title"
    tmux_send M-f
    tmux_wait_for "Open .INI file..." || tmux_fail "$term: Alt+F did not open the File pulldown"
    row=$(tm capture-pane -e -p -t "$TMUX_SESSION" | grep -F "pen .INI file...")
    underlined=$'\e\[([0-9]+;)*4(;[0-9]+)*m(\e\[[0-9;]*m)*O'
    [[ $row =~ $underlined ]] || tmux_fail "$term: the O of Open is not underlined: $(printf '%q' "$row")"
    tmux_send Escape Escape
    tmux_file_exit "$term"
    tmux_wait_title "the shell" || tmux_fail "$term: the shell's title did not come back"
done

# TERM=linux: Shift+Tab from the Enter button of dialog 102 reaches its file
# list, the last control, whose keys the status line then shows.
export TERM=linux
TMUX_ENV=TERM tmux_start "$bin"
tmux_wait_for "OS2 INI File Management" || tmux_fail "linux: no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "linux"
tmux_wait_for "Enter Press" || tmux_fail "linux: the Enter button's keys are not hinted"
tmux_send BTab
tmux_wait_for "Enter Choose" || tmux_fail "linux: Shift+Tab did not move to the file list"
tmux_send Tab
tmux_wait_for "Enter Press" || tmux_fail "linux: Tab did not move back to the Enter button"
tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "linux: Esc alone did not cancel dialog 102"
tmux_file_exit "linux"
