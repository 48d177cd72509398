#!/bin/bash
# Extraction and reload in a real terminal, by keyboard: the starter desktop's
# group "Games" with two of its three programs goes into a new file GAMES.INI
# (Enter in dialogs 100 and 101 with nothing selected is told on the status
# line); a reload from a new empty file says that there is nothing; a later
# run, whose user profile has no groups, reloads GAMES.INI and then finds the
# group and the two programs in its own user profile.
source "$(dirname "$0")/lib.sh"
tmux_init

# --- Run 1: extract ----------------------------------------------------------
tmux_start "$1"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"

tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100"
tmux_wait_for "Main Group" || tmux_fail "the starter groups are not listed"
# The Enter button has the focus: pressed with no group selected, the dialog
# stays as it is and the status line says why.
tmux_send Enter
tmux_wait_for "No group selected: pick one in the list, then press Enter." ||
    tmux_fail "Enter with no group selected says nothing"
tmux_expect "Currently Installed Groups" "Enter with no group selected ended dialog 100"
# Enter and Cancel come first; Down on the list picks its first line, Games.
tmux_send Tab Tab Down Enter
tmux_wait_for "Installed Programs" || tmux_fail "Enter on Games did not open dialog 101"
tmux_wait_for "Select Installed Programs(s) to Save" || tmux_fail "no Save line in an extraction"
tmux_wait_for "Solitaire" || tmux_fail "the programs of Games are not listed"
# The same in dialog 101: no program selected, nothing asked for, told why.
tmux_send Enter
tmux_wait_for "No program selected: pick some in the list with Space (Ctrl+/ for all), then Tab to Enter." ||
    tmux_fail "Enter with no program selected says nothing"
tmux_expect "Installed Programs" "Enter with no program selected ended dialog 101"
tmux_lacks '"Restore from"' || tmux_fail "Enter with no program selected asked for a file"
# Reversi (line 1) and Maze Runner (line 3), then Tab on to Enter.
tmux_send Tab Tab Space Down Down Space Tab Enter
# No file is open yet: dialog 102 asks for the target.
tmux_wait_for '"Restore from"' || tmux_fail "Enter in dialog 101 did not ask for a file"
tmux_send Tab Tab
tmux_name_file GAMES
tmux_wait_gone '"Restore from"' || tmux_fail "Enter did not end dialog 102"
tmux_wait_gone "Installed Programs" || tmux_fail "Enter did not end dialog 101"
tmux_wait_for "Currently Installed Groups" || tmux_fail "dialog 100 does not stay open"
# The status line, the pane's last row, says what went where.
status=$(tmux_screen | tail -n 1)
case "$status" in
    " Games: group and 2 programs written to C:"*"\GAMES.INI"*) ;;
    *) tmux_fail "the status line does not tell the extraction: '$status'" ;;
esac
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "Esc did not end dialog 100"
tmux_file_exit "run 1"

work=$TMUX_WORK
[ -f "$work/GAMES.INI" ] || tmux_fail "no GAMES.INI"
for t in Games Reversi "Maze Runner"; do
    grep -aqF "$t" "$work/GAMES.INI" || tmux_fail "GAMES.INI does not hold $t"
done
grep -aqF Solitaire "$work/GAMES.INI" && tmux_fail "GAMES.INI holds Solitaire, which was not selected"

# --- Run 2: a profile without groups, made through "Open .INI file..." ----------
tmux_start "$1"
tmux_wait_for "OS2 INI File Management" || tmux_fail "run 2: no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "run 2"
tmux_send Tab Tab
tmux_name_file BLANK
tmux_wait_gone '"Restore from"' || tmux_fail "run 2: dialog 102 did not end"
# A reload from it finds no group: an empty list, and the status line says
# that nothing was reloaded, from a file that the open has just made.
tmux_file_open "Reload to System..." r "Currently Installed Groups" "dialog 100" "run 2"
tmux_wait_for "Nothing to reload: C:" || tmux_fail "run 2: a reload without groups says nothing"
tmux_expect "BLANK.INI did not exist, and was made empty." "run 2: the status line does not name the file"
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "run 2: Esc did not end dialog 100"
tmux_file_exit "run 2"
[ -f "$work/BLANK.INI" ] || tmux_fail "no BLANK.INI"

# --- Run 3: reload into that profile as the user profile ---------------------
tmux_start env USER_INI="$work/BLANK.INI" "$1"
tmux_wait_for "OS2 INI File Management" || tmux_fail "run 3: no main window"
tmux_file_pick "Reload to System..." r "run 3"
# No file is open: dialog 100 asks for the source first.
tmux_wait_for '"Restore from"' || tmux_fail "run 3: the reload did not ask for a file"
tmux_send Tab Tab
tmux_name_file GAMES
tmux_wait_gone '"Restore from"' || tmux_fail "run 3: dialog 102 did not end"
tmux_wait_for "Currently Installed Groups" || tmux_fail "run 3: dialog 100 did not open"
tmux_wait_for "Games" || tmux_fail "run 3: GAMES.INI's group is not listed"
tmux_send Tab Tab Down Enter
tmux_wait_for "Installed Programs" || tmux_fail "run 3: dialog 101 did not open"
tmux_wait_for "Select Installed Programs(s) to Restore" || tmux_fail "no Restore line in a reload"
tmux_wait_for "Maze Runner" || tmux_fail "run 3: the extracted programs are not listed"
tmux_send Tab Tab Space Down Space Tab Enter
tmux_wait_gone "Installed Programs" || tmux_fail "run 3: Enter did not end dialog 101"
tmux_wait_for "Currently Installed Groups" || tmux_fail "run 3: dialog 100 does not stay open"
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "run 3: Esc did not end dialog 100"

# The user profile now has the group with both programs: extract shows them.
tmux_file_pick "Extract from system..." e "run 3"
tmux_wait_for "Currently Installed Groups" || tmux_fail "run 3: dialog 100 did not open for the extraction"
tmux_wait_for "Games" || tmux_fail "run 3: the reloaded group is not in the user profile"
tmux_send Tab Tab Down Enter
tmux_wait_for "Installed Programs" || tmux_fail "run 3: dialog 101 did not open for the reloaded group"
tmux_wait_for "Reversi" || tmux_fail "run 3: Reversi was not reloaded"
tmux_wait_for "Maze Runner" || tmux_fail "run 3: Maze Runner was not reloaded"
tmux_send Escape
tmux_wait_gone "Installed Programs" || tmux_fail "run 3: Esc did not end dialog 101"
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "run 3: Esc did not end dialog 100"
tmux_file_exit "run 3"
for t in Games Reversi "Maze Runner"; do
    grep -aqF "$t" "$work/BLANK.INI" || tmux_fail "the user profile BLANK.INI does not hold $t on disk"
done
echo "ok"
