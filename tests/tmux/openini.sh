#!/bin/bash
# Dialog 102 in a real terminal: the File menu, "Open .INI file...", a typed
# name and Enter, after a Yes, create the profile in the current directory;
# a name too long for a FAT volume is refused; a path typed moves there; a file that is
# not a profile is refused in a box that Enter dismisses; a directory too deep
# for the path text is not entered, and one the program starts in shows its
# end, backs up there, names the backup's files by their paths and leaves a
# text file of a target's name as it is; Exit ends the program with status 0.
source "$(dirname "$0")/lib.sh"
tmux_init
tmux_start "$1"

tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_expect "Name:" "dialog 102 shows no name field caption"

# The focus starts on Enter: a name typed at once goes to the name field.
tmux_type MYGROUPS
tmux_wait_for "MYGROUPS" || tmux_fail "the name typed on the Enter button does not show"
# A file that is not there is made only when the user says so: No leaves
# the dialog as it was, with nothing made; Enter again and Yes makes it.
tmux_send Enter
tmux_wait_for "MYGROUPS.INI does not" || tmux_fail "the question does not name the file"
tmux_answer_new_file n
tmux_expect '"Restore from"' "No ended dialog 102"
[ ! -e "$TMUX_WORK/MYGROUPS.INI" ] || tmux_fail "No made MYGROUPS.INI"
tmux_send Enter
tmux_answer_new_file y
tmux_wait_gone '"Restore from"' || tmux_fail "Enter did not end dialog 102"

file=$TMUX_WORK/MYGROUPS.INI
[ -f "$file" ] || tmux_fail "no $file"

# A typo of a name too long for a FAT volume is refused, saying why; a
# directory typed moves the lists there.
mkdir -p "$TMUX_WORK/sub"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102 (names)"
tmux_type toolongname
tmux_send Enter
tmux_wait_for "at most 8 characters" || tmux_fail "a name of 11 characters is not refused"
tmux_send Enter
tmux_wait_gone "[ OK ]" || tmux_fail "Enter did not dismiss the refusal"
[ ! -e "$TMUX_WORK/toolongname.INI" ] && [ ! -e "$TMUX_WORK/toolongn.INI" ] || tmux_fail "the long name made a file"
tmux_send End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
tmux_type sub
tmux_send Enter
tmux_wait_for 'work\sub\' || tmux_fail "the directory typed did not move the lists"
tmux_type ..
tmux_send Enter
tmux_until "$TMUX_TIMEOUT" tmux_lacks 'work\sub\' || tmux_fail ".. typed did not move the lists back up"
tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not end dialog 102 (names)"
rmdir "$TMUX_WORK/sub"
# A profile: the signature FF FF FF FF and the file's size in the header.
signature=$(od -An -tx4 -N4 "$file" | tr -d ' ')
[ "$signature" = "ffffffff" ] || tmux_fail "MYGROUPS.INI is not a profile (signature $signature)"
size=$(od -An -tu4 -j8 -N4 "$file" | tr -d ' ')
[ "$size" = "$(stat -c %s "$file")" ] || tmux_fail "MYGROUPS.INI's size field $size is wrong"

# A file that is not a profile: a box says why, Enter dismisses it and the
# dialog is still there; Esc cancels it.  The file is left as it was.
printf '[Desktop]\nShell=PMSHELL.EXE\n' >"$TMUX_WORK/BROKEN.INI"
before=$(md5sum <"$TMUX_WORK/BROKEN.INI")
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_send Tab Tab
tmux_type BROKEN
tmux_send Enter
tmux_wait_for "[ OK ]" || tmux_fail "no message box for BROKEN.INI"
tmux_expect "BROKEN.INI" "the message box does not name the file"
tmux_send Enter
tmux_wait_gone "[ OK ]" || tmux_fail "Enter did not dismiss the message box"
tmux_expect '"Restore from"' "dialog 102 did not stay open after the refusal"
tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not cancel dialog 102"
[ "$(md5sum <"$TMUX_WORK/BROKEN.INI")" = "$before" ] || tmux_fail "BROKEN.INI was changed"

# A file of /proc, through a link: it shows a size of 0 but holds data, and is
# refused for what it is, not as an empty file.
if [ -r /proc/version ] && [ "$(stat -c %s /proc/version)" = 0 ]; then
    ln -s /proc/version "$TMUX_WORK/PROC.INI"
    tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
    tmux_send Tab Tab
    tmux_type PROC
    tmux_send Enter
    tmux_wait_for "not a regular file with a size" || tmux_fail "no box that tells what PROC.INI is"
    tmux_screen | grep -q "empty" && tmux_fail "PROC.INI is called empty"
    tmux_send Enter
    tmux_wait_gone "[ OK ]" || tmux_fail "Enter did not dismiss the box for PROC.INI"
    tmux_send Escape
    tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not cancel dialog 102"
fi

# A directory too deep for the path text: Enter on its line says so in a box
# and the dialog stays in the directory it shows; a name typed then is made
# there, not in the deep one.
deep=$(printf 'D%.0s' $(seq 60))
mkdir -p "$TMUX_WORK/$deep"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
# Enter, Cancel, the name field, the drive list, then the directory list,
# whose last line is the deep one (after [..]).
tmux_send Tab Tab Tab Tab
tmux_send End Enter
tmux_wait_for "Path too long" || tmux_fail "no box for the deep directory"
tmux_expect "[ OK ]" "the box has no OK button"
tmux_send Enter
tmux_wait_gone "[ OK ]" || tmux_fail "Enter did not dismiss the box"
tmux_expect 'work\' "dialog 102 does not show the directory it stayed in"
# Back from the directory list past the drive list to the name field.
tmux_send BTab BTab
tmux_name_file SHOWN
tmux_wait_gone '"Restore from"' || tmux_fail "Enter did not end dialog 102"
[ -f "$TMUX_WORK/SHOWN.INI" ] || tmux_fail "SHOWN.INI is not in the directory shown"
[ -z "$(ls -A "$TMUX_WORK/$deep")" ] || tmux_fail "something was made in the deep directory"

tmux_file_exit

# Started in a directory too deep for the path text, dialog 103 shows its end,
# cut from the left after the drive, and the backup goes there.
mkdir -p "$TMUX_WORK/$deep/inner"
tmux_start bash -c 'cd "$1" && exec "$2"' - "$TMUX_WORK/$deep/inner" "$1"
tmux_wait_for "OS2 INI File Management" || tmux_fail "run 2: no main window"
tmux_file_open "Backup system INIs..." b "Backup OS2.INI" "dialog 103" "run 2"
tmux_wait_for "Path:  C:«$(printf 'D%.0s' $(seq 50))\\inner\\" || tmux_fail "dialog 103 does not show the deep directory's end"
tmux_send Enter
tmux_wait_gone "Backup OS2.INI" || tmux_fail "the backup did not end dialog 103"
[ -f "$TMUX_WORK/$deep/inner/OS2SV.INI" ] || tmux_fail "no OS2SV.INI in the deep directory"
# The status line names the files by their paths, shortened in the middle
# (a name alone would not say where they went).
status=$(tmux_screen | tail -n 1)
case "$status" in
    " Backup: "*" applications to C:\..."*"\OS2SV.INI, "*" to C:\..."*"\OS2SYSSV.INI"*) ;;
    *) tmux_fail "run 2: the status line does not name the backup's files: '$status'" ;;
esac
# A text file named OS2SYSSV.INI there: the box says that it is not a
# profile and was left as it is, naming it by its whole path.
printf '[Desktop]\nShell=PMSHELL.EXE\n' >"$TMUX_WORK/$deep/inner/OS2SYSSV.INI"
before=$(md5sum <"$TMUX_WORK/$deep/inner/OS2SYSSV.INI")
tmux_file_open "Backup system INIs..." b "Backup OS2.INI" "dialog 103" "run 2"
tmux_send Enter
tmux_wait_for "Replace them" || tmux_fail "run 2: no question before replacing the backup"
tmux_send y
tmux_wait_for "[ OK ]" || tmux_fail "run 2: no box for the text file OS2SYSSV.INI"
tmux_expect "exists and is not a profile" "run 2: the box does not say what OS2SYSSV.INI is"
tmux_expect "left it as it is." "run 2: the box does not say that OS2SYSSV.INI was left alone"
tmux_expect "C:${TMUX_WORK//\//\\}\\DDD" "run 2: the box does not name OS2SYSSV.INI by its whole path"
tmux_lacks "could not create" || tmux_fail "run 2: the box says 'could not create' of a file that is there"
tmux_send Enter
tmux_wait_gone "[ OK ]" || tmux_fail "run 2: Enter did not dismiss the box"
[ "$(md5sum <"$TMUX_WORK/$deep/inner/OS2SYSSV.INI")" = "$before" ] || tmux_fail "run 2: OS2SYSSV.INI was written over"
tmux_file_exit "run 2"
echo "ok"
