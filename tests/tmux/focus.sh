#!/usr/bin/env bash
# The focus shows in a real terminal, in colour and with NO_COLOR: each Tab in
# dialogs 100 and 102 changes the look of the rows of the control it reaches,
# also when that control is a list with no selected line (the drive,
# directory and file lists of dialog 102 right after it opens, the group list
# of dialog 100).
#
#   bash tests/tmux/focus.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
TMUX_WIDTH=80
TMUX_HEIGHT=25
tmux_init

# The row (from 0) on which TEXT first shows.
row_of() {
    local at
    at=$(tmux_find "$1") || return 1
    echo "${at#* }"
}

# The row with its colours and video attributes, as escape sequences.
styled_row() { tm capture-pane -e -p -t "$TMUX_SESSION" | sed -n "$(($1 + 1))p"; }

# tab_changes ROW WHAT: Tab, then the styled ROW must look different.
tab_changes() {
    local before after
    before=$(styled_row "$1")
    tmux_send Tab
    tmux_until "$TMUX_TIMEOUT" row_differs "$1" "$before" || tmux_fail "$2: Tab left row $1 looking the same"
}
row_differs() { [ "$(styled_row "$1")" != "$2" ]; }

walk() {
    local mode=$1 lists groups
    tmux_start "$bin"
    tmux_wait_for "OS2 INI File Management" || tmux_fail "$mode: no main window"

    # Dialog 102: Enter has the focus; Tab goes to Cancel, the name field, then
    # the three lists, none of which has a selected line.
    tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "$mode"
    lists=$(row_of "│ C:") || tmux_fail "$mode: no drive list"
    tmux_send Tab Tab
    sleep 0.3
    tab_changes "$lists" "$mode, name field to the drive list"
    tab_changes "$lists" "$mode, drive list to the directory list"
    tab_changes "$lists" "$mode, directory list to the file list"
    tab_changes "$lists" "$mode, file list to the Enter button"
    tmux_send Escape
    tmux_wait_gone '"Restore from"' || tmux_fail "$mode: Esc did not end dialog 102"

    # Dialog 100: from Cancel to the group list, nothing selected.
    tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100" "$mode"
    tmux_wait_for "Main Group" || tmux_fail "$mode: the starter groups are not listed"
    groups=$(row_of "Main Group")
    tmux_send Tab
    sleep 0.3
    tab_changes "$groups" "$mode, Cancel to the group list"
    tmux_send Escape
    tmux_wait_gone "Currently Installed Groups" || tmux_fail "$mode: Esc did not end dialog 100"
    tmux_send M-F4
    tmux_wait_exit 0 || tmux_fail "$mode: the exit status is not 0"
}

walk "colour"
TMUX_ENV="NO_COLOR=1" walk "NO_COLOR"
echo "focus.sh: ok"
