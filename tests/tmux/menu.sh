#!/usr/bin/env bash
# The main window and its File menu in a real terminal: the window and the
# terminal title show, F10 and Alt+F open the menu with its five commands,
# and the program ends with status 0 by Exit, by Alt+F4 and by the system
# menu's Close, by keyboard and by mouse.  Without a terminal it ends at
# once with status 1 and one line on standard error.
#
#   bash tests/tmux/menu.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
tmux_init
bin=$(tmux_program "${1:-}") || exit 2

title="OS2 INI File Management"
commands=("Open .INI file..." "Extract from system..." "Reload to System..." "Backup system INIs..." "Exit")

# The action bar's File: the second "File" on the screen (the title holds the
# first), so the wait does not end on a screen that tmux has read in part.
action_bar_shown() { tmux_find "File" 2 >/dev/null; }

start() {
    tmux_start "$bin"
    tmux_wait_for "$title" || tmux_fail "$1: the main window did not show"
    tmux_until "$TMUX_TIMEOUT" action_bar_shown || tmux_fail "$1: no action bar"
}

expect_pulldown() {
    local c
    tmux_wait_for "${commands[0]}" || tmux_fail "$1: the File pulldown did not open"
    for c in "${commands[@]}"; do tmux_expect "$c" "$1: the pulldown lacks a command"; done
}

expect_exit() {
    local status
    status=$(tmux_wait_exit) || tmux_fail "$1: the program did not end"
    [ "$status" = 0 ] || tmux_fail "$1: exit status $status, not 0"
}

# 1. F10 moves into the action bar, Enter opens the pulldown; Esc alone
#    steps back out; Esc then F (sent as two keys) is Alt+F; x chooses Exit.
start "F10"
tmux_wait_title "$title" || tmux_fail "the terminal title was not set"
[ "$(tmux_format '#{mouse_sgr_flag}')" = 1 ] || tmux_fail "the program did not ask for mouse reports"
tmux_send F10
tmux_send Enter
expect_pulldown "F10, Enter"
tmux_send Escape
tmux_wait_gone "${commands[1]}" || tmux_fail "Esc did not close the pulldown"
tmux_send Escape
sleep 0.2
tmux_running || tmux_fail "Esc in the action bar ended the program"
tmux_send Escape f
expect_pulldown "Esc then f"
tmux_send x
expect_exit "Exit chosen by its letter"
tmux_wait_format '#{alternate_on} #{mouse_any_flag}' "0 0" ||
    tmux_fail "the terminal was not given back (full screen or mouse reports still on)"

# 2. Alt+F as the terminal sends it, then Alt+F4 closes the main window.
start "Alt+F4"
tmux_send M-f
expect_pulldown "Alt+F"
tmux_send Escape Escape
tmux_wait_gone "${commands[1]}" || tmux_fail "Esc Esc did not close the menu"
tmux_send M-F4
expect_exit "Alt+F4"

# 3. Alt+F4 as Esc followed by F4.
start "Esc F4"
tmux_send Escape F4
expect_exit "Esc then F4"

# 4. The system menu by Alt+Space, Close by its letter.
start "system menu"
tmux_send M-Space
tmux_wait_for "Close" || tmux_fail "Alt+Space did not open the system menu"
tmux_send c
expect_exit "the system menu's Close, by its letter"

# 5. The system menu by Esc then Space, Close by the arrows and Enter.
start "system menu by arrows"
tmux_send Escape Space
tmux_wait_for "Close" || tmux_fail "Esc then Space did not open the system menu"
tmux_send End Enter
expect_exit "the system menu's Close, by End and Enter"

# 6. The mouse: a click on File opens the pulldown, a click on Exit ends.
start "mouse"
sleep 0.2
tmux_click_text "File" 2  # the first is in the title
expect_pulldown "a click on File"
tmux_click_text "Exit"
expect_exit "a click on Exit"

# 7. A resized terminal: everything is laid out again to the new size.
start "resize"
tmux_find "┘" >/dev/null || tmux_fail "no bottom border on the screen"
tm resize-window -t "$TMUX_SESSION" -x 80 -y 25
fits() {
    local at
    at=$(tmux_find "┘") || return 1
    set -- $at
    [ "$1" -lt 80 ] && [ "$2" -lt 25 ] && tmux_shows "$title"
}
tmux_until "$TMUX_TIMEOUT" fits || tmux_fail "the main window was not laid out again at 80x25"
tmux_send M-f
expect_pulldown "Alt+F after the resize"
tmux_send x
expect_exit "Exit after the resize"

# 8. A plain console: no UTF-8, no colours.  Lines in ASCII, the menu
#    highlight in reverse video, no colour at all.
TMUX_ENV="LANG=C LC_ALL=C NO_COLOR=1" start "ASCII without colours"
tmux_expect "| File" "the frame is not drawn in ASCII"
tmux_shows "│" && tmux_fail "line-drawing characters on a terminal that is not UTF-8"
tmux_send M-f
expect_pulldown "Alt+F without colours"
styled=$(tm capture-pane -p -e -t "$TMUX_SESSION")
[[ $styled == *$'\e[7m'* ]] || tmux_fail "no reverse video for the menu highlight"
colour=$'\e'"\\[([0-9]*;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]"  # a foreground or background colour
[[ $styled =~ $colour ]] && tmux_fail "colours although NO_COLOR is set"
tmux_send x
expect_exit "Exit without colours"

# 9. Standard output not a terminal: status 1 and the reason on standard error.
tmux_start bash -c "$(printf '%q' "$bin") > $(printf '%q' "$TMUX_DIR/out") 2> $(printf '%q' "$TMUX_DIR/err")"
status=$(tmux_wait_exit) || tmux_fail "the program without a terminal did not end"
[ "$status" = 1 ] || tmux_fail "without a terminal: exit status $status, not 1"
err=$(cat "$TMUX_DIR/err")
[ "$err" = "talvero: standard output is not a terminal" ] ||
    tmux_fail "without a terminal, standard error says: $err"

echo "menu: all runs passed"
