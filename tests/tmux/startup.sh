#!/bin/bash
# The start as the user meets it in a terminal: a USER_INI or SYSTEM_INI that
# names a file that does not exist ends the program at once with status 1 and
# one line naming the variable and the file, and nothing is made in its
# place; without the variables the first start makes the starter desktop at
# the default location, whose groups the Extract command then lists.
source "$(dirname "$0")/lib.sh"
tmux_init

# The pane is held a moment after the program ends, so that its line can be
# read while the pane is live; the status is the program's.
program=$(tmux_program "$1")
for variable in USER_INI SYSTEM_INI; do
    missing=$TMUX_DIR/OS2.IN
    tmux_start env "$variable=$missing" bash -c '"$0"; status=$?; sleep 1; exit $status' "$program"
    tmux_wait_for "talvero: $variable names $missing, which does not exist" ||
        tmux_fail "$variable: no message"
    [ "$(tmux_screen | grep -c .)" = 1 ] || tmux_fail "$variable: more than the one line"
    tmux_wait_exit 1 || tmux_fail "$variable: the exit status is not 1"
    [ ! -e "$missing" ] || tmux_fail "$variable: $missing was made up"
done
[ ! -e "$TMUX_CONFIG/OS2.INI" ] || tmux_fail "a failed start made the default user profile"

# The default location, on its first start: the starter desktop.
tmux_start "$1"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
[ -f "$TMUX_CONFIG/OS2.INI" ] && [ -f "$TMUX_CONFIG/OS2SYS.INI" ] ||
    tmux_fail "the default profiles were not made"
tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100"
tmux_wait_for "Main Group" || tmux_fail "the starter desktop's groups are not listed"
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "Esc did not cancel dialog 100"
tmux_file_exit
echo "ok"
