#!/bin/bash
# The backup in a real terminal: the File menu, "Backup system INIs...", Esc
# alone cancels dialog 103; again, Enter on the directory line [SAVE] moves
# there and the Enter button writes OS2SV.INI and OS2SYSSV.INI into it while
# "INI Backup Process Running" shows; a text file named OS2SV.INI in another
# directory is left as it is and told; a backup whose target is a link to
# the live system profile is refused and changes neither profile; Exit ends
# the program with status 0.
source "$(dirname "$0")/lib.sh"
tmux_init
mkdir -p "$TMUX_WORK/SAVE"
tmux_start "$1"

tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"

# Alt+F as Esc then f, as a terminal without a meta key sends it: both in
# one go, as the terminal sends them (two tmux calls can come further apart
# than the escape delay, and an Esc alone is only Esc).
tmux_send Escape f
tmux_wait_for "Backup system INIs..." || tmux_fail "the File pulldown did not open"
tmux_send b
tmux_wait_for "Backup OS2.INI and OS2SYS.INI" || tmux_fail "dialog 103 did not open"
tmux_expect "to create files" "dialog 103 shows no hint"
tmux_send Escape
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "Esc did not cancel dialog 103"
[ ! -e "$TMUX_WORK/OS2SV.INI" ] || tmux_fail "Cancel wrote OS2SV.INI"

tmux_file_open "Backup system INIs..." b "Backup OS2.INI and OS2SYS.INI" "dialog 103"
tmux_wait_for "work\\" || tmux_fail "dialog 103 does not show the current directory"
# The focus starts on Enter; Cancel, the drive list and the directory list follow.
tmux_send Tab Tab Tab
# The directory list holds [..] and [SAVE]: the last line is [SAVE].
tmux_send End Enter
tmux_wait_for "work\\SAVE\\" || tmux_fail "Enter on [SAVE] did not move there"
# Tab on from the directory list to the Enter button, and press it.
tmux_send Tab Enter
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "the backup did not end"
tmux_expect "OS2 INI File Management" "the main window is not back"

for name in OS2SV.INI OS2SYSSV.INI; do
    file=$TMUX_WORK/SAVE/$name
    [ -f "$file" ] || tmux_fail "no $file"
    signature=$(od -An -tx4 -N4 "$file" | tr -d ' ')
    [ "$signature" = "ffffffff" ] || tmux_fail "$name is not a profile (signature $signature)"
    size=$(od -An -tu4 -j8 -N4 "$file" | tr -d ' ')
    [ "$size" = "$(stat -c %s "$file")" ] || tmux_fail "$name's size field $size is wrong"
done
# Each copy holds exactly its profile's applications, keys and values, in order.
if command -v python3 >/dev/null 2>&1; then
    [ "$(profile_entries "$TMUX_CONFIG/OS2.INI")" = "$(profile_entries "$TMUX_WORK/SAVE/OS2SV.INI")" ] ||
        tmux_fail "OS2SV.INI does not hold what OS2.INI holds"
    [ "$(profile_entries "$TMUX_CONFIG/OS2SYS.INI")" = "$(profile_entries "$TMUX_WORK/SAVE/OS2SYSSV.INI")" ] ||
        tmux_fail "OS2SYSSV.INI does not hold what OS2SYS.INI holds"
    [ -n "$(profile_entries "$TMUX_WORK/SAVE/OS2SV.INI")" ] || tmux_fail "OS2SV.INI is empty"
fi

# The same directory again: a box names both files there and when they
# were last written, and asks; n (No) leaves them and dialog 103 stays open,
# Enter on Yes replaces them.
touch -d "2026-12-24 18:30" "$TMUX_WORK/SAVE/OS2SV.INI"
earlier=$(cat "$TMUX_WORK/SAVE/OS2SV.INI" "$TMUX_WORK/SAVE/OS2SYSSV.INI" | md5sum)
tmux_file_open "Backup system INIs..." b "Backup OS2.INI and OS2SYS.INI" "dialog 103 (again)"
# The backup left the current directory in SAVE; the focus is on Enter.
tmux_send Enter
tmux_wait_for "Replace them" || tmux_fail "no question before replacing the earlier backup"
tmux_expect "written 2026-12-24 18:30, and" "the question does not say when OS2SV.INI was written"
tmux_expect "SAVE\\OS2SYSSV.INI was" "the question does not name OS2SYSSV.INI"
tmux_send n
tmux_wait_gone "Replace them" || tmux_fail "n did not answer the question"
tmux_expect "Backup OS2.INI and OS2SYS.INI" "dialog 103 did not stay open after No"
[ "$(cat "$TMUX_WORK/SAVE/OS2SV.INI" "$TMUX_WORK/SAVE/OS2SYSSV.INI" | md5sum)" = "$earlier" ] ||
    tmux_fail "No still wrote the backup files"
# Esc alone is No as well, and still leaves dialog 103 open.
tmux_send Enter
tmux_wait_for "Replace them" || tmux_fail "no question the second time"
tmux_send Escape
tmux_wait_gone "Replace them" || tmux_fail "Esc did not answer the question"
tmux_expect "Backup OS2.INI and OS2SYS.INI" "dialog 103 did not stay open after Esc"
[ "$(cat "$TMUX_WORK/SAVE/OS2SV.INI" "$TMUX_WORK/SAVE/OS2SYSSV.INI" | md5sum)" = "$earlier" ] ||
    tmux_fail "Esc still wrote the backup files"
tmux_send Enter
tmux_wait_for "Replace them" || tmux_fail "no question the third time"
tmux_send Enter
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "Yes did not run the backup"
[ "$(stat -c %Y "$TMUX_WORK/SAVE/OS2SV.INI")" != "$(date -d "2026-12-24 18:30" +%s)" ] ||
    tmux_fail "Yes did not replace OS2SV.INI"

# A text file named OS2SV.INI in the directory: the box says that it is not a
# profile and was left as it is, and the status line names the file that
# was written and the one that failed.
mkdir -p "$TMUX_WORK/TEXT"
printf '[Desktop]\nShell=PMSHELL.EXE\n' >"$TMUX_WORK/TEXT/OS2SV.INI"
before=$(md5sum <"$TMUX_WORK/TEXT/OS2SV.INI")
tmux_file_open "Backup system INIs..." b "Backup OS2.INI and OS2SYS.INI" "dialog 103 (TEXT)"
# The backup left the current directory in SAVE: [..] up, then [TEXT], the
# last line.
tmux_send Tab Tab Tab
tmux_send End Enter
tmux_wait_for "[TEXT]" || tmux_fail "Enter on [..] did not move up from SAVE"
tmux_send End Enter
tmux_wait_for "work\\TEXT\\" || tmux_fail "Enter on [TEXT] did not move there"
tmux_send Tab Enter
tmux_wait_for "Replace them" || tmux_fail "no question for the text file OS2SV.INI"
tmux_send y
tmux_wait_for "exists and is not a profile" || tmux_fail "no box for the text file OS2SV.INI"
tmux_expect "left it as it is." "the box does not say that OS2SV.INI was left alone"
tmux_send Enter
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "the backup into TEXT did not end"
status=$(tmux_screen | tail -n 1)
case "$status" in
    " Backup: "*" applications to C:"*"\TEXT\OS2SYSSV.INI; failed: C:"*"\TEXT\OS2SV.INI"*) ;;
    *) tmux_fail "the status line does not tell which file was written: '$status'" ;;
esac
[ "$(md5sum <"$TMUX_WORK/TEXT/OS2SV.INI")" = "$before" ] || tmux_fail "the text file OS2SV.INI was written over"
[ -f "$TMUX_WORK/TEXT/OS2SYSSV.INI" ] || tmux_fail "no OS2SYSSV.INI beside the text file"

# A link named OS2SYSSV.INI to the live system profile, in TEXT/LIVE: the
# backup is refused before anything is written, the box and the status line
# say which profile the target is, dialog 103 stays open, and both live
# profiles are byte for byte as they were.
mkdir -p "$TMUX_WORK/TEXT/LIVE"
ln -s "$TMUX_CONFIG/OS2SYS.INI" "$TMUX_WORK/TEXT/LIVE/OS2SYSSV.INI"
live=$(cat "$TMUX_CONFIG/OS2.INI" "$TMUX_CONFIG/OS2SYS.INI" | md5sum)
tmux_file_open "Backup system INIs..." b "Backup OS2.INI and OS2SYS.INI" "dialog 103 (LIVE)"
# In TEXT: [..], then [LIVE], the last line.
tmux_send Tab Tab Tab
tmux_send End Enter
tmux_wait_for "TEXT\\LIVE\\" || tmux_fail "Enter on [LIVE] did not move there"
tmux_send Tab Enter
tmux_wait_for "is the system profile itself" || tmux_fail "no box for a target that is the system profile"
tmux_expect "Nothing was written." "the box does not say that nothing was written"
tmux_send Enter
tmux_wait_gone "Nothing was written." || tmux_fail "the box did not close"
tmux_expect "Backup OS2.INI and OS2SYS.INI" "dialog 103 did not stay open after the refusal"
status=$(tmux_screen | tail -n 1)
case "$status" in
    *"OS2SYSSV.INI is the system profile itself"*) ;;
    *) tmux_fail "the status line does not tell of the refusal: '$status'" ;;
esac
tmux_send Escape
tmux_wait_gone "Backup OS2.INI and OS2SYS.INI" || tmux_fail "Esc did not cancel dialog 103 (LIVE)"
[ "$(cat "$TMUX_CONFIG/OS2.INI" "$TMUX_CONFIG/OS2SYS.INI" | md5sum)" = "$live" ] ||
    tmux_fail "a backup over the live profiles changed them"
[ -L "$TMUX_WORK/TEXT/LIVE/OS2SYSSV.INI" ] || tmux_fail "the link OS2SYSSV.INI was replaced"
[ ! -e "$TMUX_WORK/TEXT/LIVE/OS2SV.INI" ] || tmux_fail "the refused backup wrote OS2SV.INI"

tmux_file_exit
echo "ok"
