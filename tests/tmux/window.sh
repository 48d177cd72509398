#!/usr/bin/env bash
# The window system in a real terminal: the main frame is laid out again when
# the terminal is resized, minimise/maximise/restore work by mouse and by the
# system menu, a dialog shows whole on an 80x25 terminal and closes by Alt+F4
# without ending the program, and Alt+F4 then ends it with status 0.
#
#   bash tests/tmux/window.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
tmux_init

title="OS2 INI File Management"

# The row (from 0) on which TEXT first shows.
row_of() {
    local at
    at=$(tmux_find "$1") || return 1
    echo "${at#* }"
}
# row_is TEXT N: TEXT first shows on row N.
row_is() { [ "$(row_of "$1")" = "$2" ]; }
wait_row() { tmux_until "$TMUX_TIMEOUT" row_is "$1" "$2"; }

tmux_start "$bin"
tmux_wait_for "$title" || tmux_fail "the main window did not show"
# The first start made the starter desktop and says where, on the status line.
tmux_wait_for "New desktop created at C:" || tmux_fail "the first start does not tell of the new desktop"

# 1. Resizing: the frame is placed again on the new size, its bottom border
#    on a row of the new screen.
tm resize-window -t "$TMUX_SESSION" -x 80 -y 25
wait_row "└" 22 ||
    tmux_fail "the frame was not laid out again for 80x25 (bottom border not on row 22)"
tm resize-window -t "$TMUX_SESSION" -x 120 -y 40
wait_row "└" 36 || tmux_fail "the frame was not laid out again for 120x40"

# 2. Minimise by its symbol: the title alone on the desktop's last row, just
#    above the status line; restore by the system menu; maximise by its
#    symbol: the title on the first row.
tmux_click_text "▼"
wait_row "$title" 38 || tmux_fail "minimise did not put the title on the desktop's last row"
row_is "New desktop created at" 39 || tmux_fail "the status line is not on the last row"
tmux_lacks "│ File" || tmux_fail "the minimised frame still shows its action bar"
tmux_send M-Space
tmux_wait_for "Restore" || tmux_fail "Alt+Space did not open the system menu of the minimised frame"
tmux_send r
wait_row "$title" 3 || tmux_fail "restore did not bring the frame back"
# Each symbol is clicked once it shows on the title's row: the rest of that
# row may not have been read by tmux yet when the title shows.
wait_row "▲" 3 || tmux_fail "the restored frame shows no maximise symbol on its title row"
tmux_click_text "▲"
wait_row "$title" 0 || tmux_fail "maximise did not fill the screen"
wait_row "↕" 0 || tmux_fail "the maximised frame shows no restore symbol on its title row"
tmux_click_text "↕"
wait_row "$title" 3 || tmux_fail "restore by its symbol did not bring the frame back"

# 3. Dialog 103 whole on 80x25; Alt+F4 closes only the dialog.
tm resize-window -t "$TMUX_SESSION" -x 80 -y 25
wait_row "└" 22 || tmux_fail "no layout for 80x25"
tmux_send M-f
tmux_wait_for "Backup system INIs..." || tmux_fail "Alt+F did not open the pulldown"
tmux_send b
tmux_wait_for "Backup OS2.INI and OS2SYS.INI" || tmux_fail "dialog 103 did not open"
for text in "Path:" "Drive" "Directory" "Enter" "Cancel" "OS2SYSSV.INI"; do
    tmux_expect "$text" "dialog 103 at 80x25"
done
tmux_send M-F4
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "Alt+F4 did not close the dialog"
sleep 0.2
tmux_running || tmux_fail "Alt+F4 in a dialog ended the program"

# 4. Alt+F4 on the main window ends the program with status 0.
tmux_send M-F4
status=$(tmux_wait_exit) || tmux_fail "the program did not end"
[ "$status" = 0 ] || tmux_fail "exit status $status, not 0"
echo "window.sh: ok"
