#!/bin/bash
# The profile browser in a real terminal of 80x24.  Run 1: the starter
# desktop's user profile from the Browse menu, a value found by its text.
# Run 2: talvero browse on an application's own INI file with an empty name
# and a 64 KB value; a text value changed, a key deleted and the deletion
# undone (Alt+Backspace, Esc then Backspace), an application of the user
# profile copied into the file (the opened .INI file), Esc alone closing the
# browser, each change checked on disk with talvero dump; a file that is not
# there ends the start with its reason.
source "$(dirname "$0")/lib.sh"
TMUX_WIDTH=80
TMUX_HEIGHT=24
tmux_init
program=$(tmux_program "$1")

dump() { "$program" dump "$1" 2>&1; }
dump_has() { dump "$1" | grep -qF -- "$2"; }

# --- Run 1: the desktop's user profile ---------------------------------------
tmux_start "$program"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_send M-b
tmux_wait_for "User profile" || tmux_fail "Alt+B did not open the Browse pulldown"
tmux_send u
tmux_wait_for "Profile: the user profile" || tmux_fail "the browser did not open on the user profile"
tmux_wait_for "PM_ProgramList" || tmux_fail "the user profile's applications are not listed"
tmux_expect "Applications: " "no count of the applications"
tmux_expect "<Close>" "the browser is cut at 80x24"
tmux_send C-f
tmux_wait_for "A text of names or values" || tmux_fail "Ctrl+F did not open the find"
tmux_type "Solitaire"
tmux_send Enter
tmux_wait_for 'Found "Solitaire"' || tmux_fail "the find did not find the program's title"
tmux_send F3
tmux_wait_for 'Found "Solitaire"' || tmux_fail "F3 did not find again"
tmux_send Escape
tmux_wait_gone "Profile: the user profile" || tmux_fail "Esc did not close the browser"
tmux_file_exit "run 1"

# --- Run 2: an application's own file ----------------------------------------
{
    echo 'talvero profile text 1'
    echo 'application "MyEditor"'
    echo '  "Font" = "Courier 10"'
    echo '  "Path" = "C:\\TOOLS"'
    echo 'application ""'
    echo '  "" = "nameless"'
    echo 'application "Big"'
    printf '  "Blob" = b"'
    head -c 65535 /dev/zero | tr '\0' 'a'
    echo '"'
} >"$TMUX_DIR/app.txt"
app=$TMUX_WORK/APP.INI
"$program" load "$TMUX_DIR/app.txt" "$app" || tmux_fail "the fixture could not be made"

tmux_start "$program" browse APP.INI
tmux_wait_for "Profile: C:" || tmux_fail "talvero browse did not open the browser"
tmux_wait_for "MyEditor  2" || tmux_fail "the file's applications are not listed"
tmux_expect '""  1' "the empty name is not shown"
tmux_expect "Big  1" "the application of the 64 KB value is not listed"
# The 64 KB value as a dump, to its last line.
tmux_send End
tmux_wait_for "Blob  65535" || tmux_fail "the 64 KB value's key is not listed"
tmux_wait_for "65535 bytes, hex" || tmux_fail "the 64 KB value is not shown as a dump"
tmux_send Tab Tab End
tmux_wait_for "FFF0  61 61" || tmux_fail "the dump does not scroll to its last line"
tmux_send BTab BTab Home

# A value found by its text.
tmux_send C-f
tmux_wait_for "A text of names or values" || tmux_fail "Ctrl+F did not open the find"
tmux_type "nameless"
tmux_send Enter
tmux_wait_for 'Found "nameless": key "" of ""' || tmux_fail "the value was not found"

# A text value changed: MyEditor's Font.
tmux_send BTab Home Tab
tmux_wait_for "Font  11" || tmux_fail "MyEditor's keys are not listed"
tmux_send F2
tmux_wait_for 'New text of "Font"' || tmux_fail "F2 did not ask for the new text"
tmux_send BSpace BSpace
tmux_type "12"
tmux_send Enter
tmux_wait_for 'Changed "Font" of "MyEditor"' || tmux_fail "the change is not told"
dump_has "$app" '"Font" = "Courier 12"' || tmux_fail "the change is not on disk: $(dump "$app")"

# A key deleted, after the box naming it.
tmux_send Down Delete
tmux_wait_for 'Delete the key "Path" of "MyEditor"' || tmux_fail "no box naming the key"
tmux_send Enter
tmux_wait_for 'Deleted the key "Path"' || tmux_fail "the deletion is not told"
! dump_has "$app" '"Path"' || tmux_fail "the key is still on disk"

# Undo: Alt+Backspace arrives as Esc then Backspace.
tmux_send Escape BSpace
tmux_wait_for 'Undone: deleted the key "Path"' || tmux_fail "Alt+Backspace did not undo"
dump_has "$app" '"Path" = "C:\\TOOLS"' || tmux_fail "the key is not back on disk: $(dump "$app")"
dump_has "$app" '"Font" = "Courier 12"' || tmux_fail "the undo took more than the last change back"

# Esc alone closes the browser; the user profile's PM_Colors goes into the
# opened .INI file, which the copy offers first.
tmux_send Escape
tmux_wait_gone "Profile: C:" || tmux_fail "Esc alone did not close the browser"
tmux_send M-b
tmux_wait_for "User profile" || tmux_fail "the Browse pulldown did not open"
tmux_send u
tmux_wait_for "Profile: the user profile" || tmux_fail "the browser did not open on the user profile"
tmux_send C-f
tmux_wait_for "A text of names or values" || tmux_fail "Ctrl+F did not open the find"
tmux_type "PM_Colors"
tmux_send Enter
tmux_wait_for 'Found "PM_Colors": application' || tmux_fail "PM_Colors was not found"
tmux_send F5
tmux_wait_for 'Copy the application "PM_Colors" into:' || tmux_fail "F5 did not ask where"
tmux_expect "The opened .INI file (C:" "the opened file is not offered"
tmux_send Enter
tmux_wait_for 'Copied the application "PM_Colors" into C:' || tmux_fail "the copy is not told"
dump_has "$app" 'application "PM_Colors"' || tmux_fail "the copy is not on disk"
tmux_send Escape
tmux_wait_gone "Profile: the user profile" || tmux_fail "Esc did not close the browser"
tmux_file_exit "run 2"
dump_has "$app" '"Font" = "Courier 12"' || tmux_fail "the end lost the change"

# --- Run 3: LANG=C, NO_COLOR ------------------------------------------------
TMUX_ENV="LANG=C LC_ALL=C NO_COLOR=1"
tmux_start "$program" browse APP.INI
tmux_wait_for "MyEditor  2" || tmux_fail "LANG=C: the applications are not listed"
tmux_expect "<Close>" "LANG=C: the browser is cut"
tmux_lacks "═" || tmux_fail "LANG=C: line drawing reached a terminal without UTF-8"
tmux_send Escape
tmux_wait_gone "Profile: C:" || tmux_fail "LANG=C: Esc did not close the browser"
tmux_file_exit "run 3"
TMUX_ENV=""

# --- Run 4: a file that is not there -----------------------------------------
tmux_start bash -c '"$0" browse NOWHERE.INI; status=$?; sleep 1; exit $status' "$program"
tmux_wait_for "NOWHERE.INI does not exist" || tmux_fail "the missing file is not told"
tmux_wait_exit 1 || tmux_fail "browse of a missing file did not end with 1"
[ ! -e "$TMUX_WORK/NOWHERE.INI" ] || tmux_fail "browse made the missing file"
echo "PASS"
