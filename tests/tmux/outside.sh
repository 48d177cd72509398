#!/bin/bash
# Another program at work on Talvero's files, in a real terminal:
# - the opened T.INI turned into a text file while it is open: the
#   extraction into it writes nothing and says so, Exit says it again and
#   ends with status 2, and T.INI is still the text;
# - a second Talvero on the same user profile ends at its start with status
#   1 and one line naming the file in use, while the first goes on;
# - a file without write permission is not replaced, for root too.
source "$(dirname "$0")/lib.sh"
tmux_init
program=$(tmux_program "$1")

tmux_start "$program"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_send Tab Tab
tmux_name_file T
tmux_wait_gone '"Restore from"' || tmux_fail "dialog 102 did not end"
[ -f "$TMUX_WORK/T.INI" ] || tmux_fail "no T.INI"

# The second Talvero, on the profiles the first one holds.
user=$TMUX_DIR/home/.config/talvero/OS2.INI
[ -f "$user" ] || user=$TMUX_DIR/OS2.INI
out=$(USER_INI=$user SYSTEM_INI=${user%OS2.INI}OS2SYS.INI "$program" </dev/null 2>&1)
status=$?
[ "$status" = 1 ] || tmux_fail "the second Talvero ended with $status, not 1 ($out)"
[ "$out" = "talvero: $user is in use by another program" ] || tmux_fail "the second Talvero said: $out"
tmux_running || tmux_fail "the first Talvero did not go on"

printf '[Section]\nkey=value\n' >"$TMUX_WORK/T.INI"
tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100"
tmux_send Tab Tab Down Enter
tmux_wait_for "Reversi" || tmux_fail "the programs of Games are not listed"
tmux_send Tab Tab Space Tab Enter
tmux_wait_for "outside Talvero; nothing was written" || tmux_fail "the extraction did not say that T.INI changed"
tmux_send Enter
tmux_wait_for "Currently Installed Groups" || tmux_fail "dialog 100 does not stay open"
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "Esc did not end dialog 100"
[ "$(cat "$TMUX_WORK/T.INI")" = "$(printf '[Section]\nkey=value')" ] || tmux_fail "the text file was written over"
tmux_file_pick Exit x
tmux_wait_for "outside Talvero; nothing was written" || tmux_fail "Exit did not say that the change is lost"
tmux_send Enter
tmux_wait_exit 2 || tmux_fail "the end after a failed save is not status 2"
[ "$(cat "$TMUX_WORK/T.INI")" = "$(printf '[Section]\nkey=value')" ] || tmux_fail "the text file was written over at the end"

# A read-only T.INI (as root too): the extraction is not saved, and says so.
rm -f "$TMUX_WORK/T.INI"
tmux_start "$program"
tmux_wait_for "OS2 INI File Management" || tmux_fail "run 2: no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102" "run 2"
tmux_send Tab Tab
tmux_name_file T
tmux_wait_gone '"Restore from"' || tmux_fail "run 2: dialog 102 did not end"
chmod 0444 "$TMUX_WORK/T.INI"
cp "$TMUX_WORK/T.INI" "$TMUX_DIR/T.before"
tmux_file_open "Extract from system..." e "Currently Installed Groups" "dialog 100" "run 2"
tmux_send Tab Tab Down Enter
tmux_wait_for "Reversi" || tmux_fail "run 2: the programs of Games are not listed"
tmux_send Tab Tab Space Tab Enter
tmux_wait_for "read-only" || tmux_fail "run 2: the read-only T.INI was not reported"
tmux_expect 'Nothing of group "Games" was written' "run 2: the box does not say that nothing was written"
cmp -s "$TMUX_DIR/T.before" "$TMUX_WORK/T.INI" || tmux_fail "run 2: the read-only T.INI was replaced"
tmux_send Enter
tmux_send Escape
tmux_wait_gone "Currently Installed Groups" || tmux_fail "run 2: Esc did not end dialog 100"
tmux_file_pick Exit x "run 2"
tmux_wait_for "read-only" || tmux_fail "run 2: Exit did not say that the change is lost"
tmux_send Enter
tmux_wait_exit 2 || tmux_fail "run 2: the end after a failed save is not status 2"
echo "ok"
