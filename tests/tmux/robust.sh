#!/bin/bash
# Dialog 102 in a real terminal against hostile input: a byte that is not
# UTF-8 inside a typed name costs that byte alone; the window shrunk to a
# single cell and back with the dialog open leaves it working.
source "$(dirname "$0")/lib.sh"
tmux_init
tmux_start "$1"

tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_send Tab Tab
# "AB", a stray byte, "CD", all at once.
tm send-keys -t "$TMUX_SESSION" -H 41 42 ff 43 44
tmux_wait_for "ABCD" || tmux_fail "the name typed around a stray byte does not show whole"

tm resize-window -t "$TMUX_SESSION" -x 1 -y 1 2>/dev/null
sleep 0.3
tm resize-window -t "$TMUX_SESSION" -x 80 -y 25 2>/dev/null
tmux_wait_for '"Restore from"' || tmux_fail "dialog 102 did not come back after the window shrank"
tmux_expect "ABCD" "the typed name was lost in the resize"
tmux_send BSpace BSpace BSpace BSpace
tmux_name_file ROBUST
tmux_wait_gone '"Restore from"' || tmux_fail "Enter did not end dialog 102"
[ -f "$TMUX_WORK/ROBUST.INI" ] || tmux_fail "no ROBUST.INI"

tmux_file_exit
echo "ok"
