#!/usr/bin/env bash
# The zsh completion in a real zsh under tmux, loaded by compinit from its
# directory as an installed one is: Tab completes the commands (with their
# descriptions), a command's options, directories for backup's DIR and file
# names for a FILE, spaces and all.  Skipped without zsh.
#
#   bash tests/tmux/completion_zsh.sh build/talvero
set -u
source "$(dirname "$0")/lib.sh"
bin=$(tmux_program "${1:-}") || exit 2
completions=$(cd "$(dirname "$0")/../../scripts/completion" && pwd)
if ! command -v zsh >/dev/null 2>&1; then
    echo "zsh is not installed: skipped"
    exit 77
fi
tmux_init

mkdir -p "$TMUX_DIR/bin" "$TMUX_WORK/sub"
ln -s "$bin" "$TMUX_DIR/bin/talvero"
touch "$TMUX_WORK/A.INI" "$TMUX_WORK/B C.INI"
cat >"$TMUX_DIR/home/.zshrc" <<ZSHRC
PS1='zsh> '
path=($(printf '%q' "$TMUX_DIR/bin") \$path)
fpath=($(printf '%q' "$completions") \$fpath)
autoload -U compinit && compinit -u -d $(printf '%q' "$TMUX_DIR/zcompdump")
ZSHRC
TMUX_ENV=ZDOTDIR
export ZDOTDIR=$TMUX_DIR/home
tmux_start zsh -i
tmux_wait_for "zsh>" || tmux_fail "no zsh prompt"

# try TEXT WANTED...: types TEXT, presses Tab, waits for each WANTED, clears the line.
try() {
    local text=$1 wanted
    shift
    tmux_type "$text"
    tmux_send Tab
    for wanted in "$@"; do
        tmux_wait_for "$wanted" || tmux_fail "talvero completion of '$text': no '$wanted'"
    done
    tmux_send C-c
    # zsh drops what was typed ahead of its new prompt after an interrupt, so
    # a Ctrl+L sent at once can be lost on a busy machine: send it again
    # until the screen is clear.
    local attempt
    for attempt in 1 2 3 4 5; do
        tmux_send C-l
        tmux_wait_gone "$text" 3 2>/dev/null && return 0
    done
    tmux_fail "the line '$text' was not cleared"
}
try "talvero d" "-- Delete a key" "-- Show what differs" "-- Write a profile's text form"
try "talvero check --j" "talvero check --json"
try "talvero --user A.INI ch" "talvero --user A.INI check"
try "talvero backup " "talvero backup sub/"
try "talvero dump B" 'talvero dump B\ C.INI'
try "talvero help lo" "talvero help load"
tmux_type "exit 0"
tmux_send Enter
tmux_wait_exit 0 || tmux_fail "zsh did not end"
echo "zsh completion: all cases passed"
