#!/bin/bash
# Dialog 102 in a real terminal, in a directory of 6,000 profiles and a few
# awkward names: the lists show their lines in the list's order (letters
# folded, the bytes deciding between names equal when folded, names that
# share their first eight characters, the code page's letters), and End in
# the file list reaches the last of them.
source "$(dirname "$0")/lib.sh"
tmux_init
program=$(tmux_program "$1")
for i in $(seq 1 3000); do
    printf -v n '%05d' $((i * 7919 % 30011))
    : >"$TMUX_WORK/b$n.ini"
    : >"$TMUX_WORK/B$n.INI"
done
for f in aaaaaaaaZ.ini AAAAAAAAa.ini aaaaaaaa.ini été.ini Été.ini zed.txt; do : >"$TMUX_WORK/$f"; done
mkdir "$TMUX_WORK/[odd]" "$TMUX_WORK/sub" "$TMUX_WORK/Sub" "$TMUX_WORK/Été"
tmux_start "$program"

tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
# A row of the directory and file lists: "│[..]   █   │aaaaaaaa.ini".
expect_row() {
    tmux_screen | grep -qE "│$1 +[█│] +│$2 " || { tmux_screen >&2; tmux_fail "no row \"$1\" beside \"$2\""; }
}
expect_row '\[\.\.\]' 'aaaaaaaa\.ini'
expect_row '\[Sub\]' 'AAAAAAAAa\.ini'
expect_row '\[sub\]' 'aaaaaaaaZ\.ini'
expect_row '\[\[odd\]\]' 'B00025\.INI'
tmux_lacks "zed.txt" || tmux_fail "a file that is not *.INI is listed"

# Enter, Cancel, the name field, the drive list, the directory list, then
# the file list: End shows its last lines, the é and É names after Z.
tmux_send Tab Tab Tab Tab
tmux_send End
tmux_wait_for "[Été]" || tmux_fail "End in the directory list does not show [Été]"
tmux_send Tab End
tmux_wait_for "Été.ini" || tmux_fail "End in the file list does not show Été.ini"
last=$(tmux_screen | grep -o '│[^│]*\.[iI][nN][iI] *[█│]║' | sed 's/^│//; s/ *[█│]║$//' | tail -4 | tr '\n' ' ')
[ "$last" = "B30007.INI b30007.ini été.ini Été.ini " ] || tmux_fail "the file list ends with: $last"

tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not cancel dialog 102"
tmux_file_exit
echo "ok"
