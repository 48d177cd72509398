#!/usr/bin/env bash
# Ctrl+L draws the whole screen anew in a real terminal: text that something
# else wrote over the program's screen (a console message, say) is gone
# afterwards, the open dialog shows whole again and keeps working.
#
#   bash tests/tmux/redraw.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
TMUX_WIDTH=80
TMUX_HEIGHT=25
tmux_init

tmux_start "$bin"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_wait_for "File Name" || tmux_fail "dialog 102 is not whole"

# Something else writes over the screen, behind the program's back.
tty=$(tmux_format '#{pane_tty}')
printf '\033[4;8HSTRAY MESSAGE ONE\033[17;20HSTRAY MESSAGE TWO' >"$tty"
tmux_wait_for "STRAY MESSAGE TWO" || tmux_fail "the stray text did not reach the pane"

tmux_send C-l
tmux_wait_gone "STRAY MESSAGE" || tmux_fail "Ctrl+L did not draw the screen anew"
for text in "OS2 INI File Management" '"Restore from"' "Drive" "Directory" "File Name" \
    "<Enter>" "<Cancel>"; do
    tmux_expect "$text" "after Ctrl+L"
done
tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not end dialog 102 after Ctrl+L"
tmux_send M-F4
tmux_wait_exit 0 || tmux_fail "the exit status is not 0"
echo "redraw.sh: ok"
