# Helpers for tests that run a program in a real terminal: a detached tmux
# session of a fixed size on a private server.  Source it from a test script:
#
#   source "$(dirname "$0")/lib.sh"
#   tmux_init                      # exits 77 (skipped) when tmux is missing
#   tmux_start "$1"                # the command runs in $TMUX_WORK
#   tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"
#   tmux_send F10                  # tmux key names, as for send-keys
#   tmux_wait_exit 0 || tmux_fail "bad exit status"
#
# Each test gets a temporary directory $TMUX_DIR holding the working
# directory $TMUX_WORK in which the command starts and $TMUX_DIR/home, which
# HOME and XDG_CONFIG_HOME point into, so that nothing touches the real ones.
# A test that puts its own profile at $TMUX_DIR/OS2.INI or $TMUX_DIR/OS2SYS.INI
# has USER_INI or SYSTEM_INI name it; otherwise the variable is unset and the
# profile is that of the default location $TMUX_CONFIG
# ($TMUX_DIR/home/.config/talvero), made with the starter desktop by the first
# start.  Everything is
# removed, and the tmux server killed, when the script exits.

TMUX_WIDTH=${TMUX_WIDTH:-100}
TMUX_HEIGHT=${TMUX_HEIGHT:-30}
TMUX_TIMEOUT=${TMUX_TIMEOUT:-30}     # seconds a wait for what must come may take: generous, for two busy cores
TMUX_SESSION=talvero
TMUX_RUNS=0

tmux_init() {
    if ! command -v tmux >/dev/null 2>&1; then
        echo "tmux is not installed: skipped"
        exit 77
    fi
    # UTF-8 here too: the screen is read as characters, not bytes.  Our
    # own server, also when the tests run inside a tmux session.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    unset TMUX TMUX_PANE
    # The screens are read by what they show, and a long path wraps a box's
    # text or is cut on the status line: a TMPDIR longer than the screens
    # have room for gives way to /tmp, so that every run shows the same.
    local base=${TMPDIR:-/tmp}
    [ ${#base} -le 16 ] || base=/tmp
    TMUX_DIR=$(mktemp -d "$base/talvero-tmux.XXXXXX")
    TMUX_WORK=$TMUX_DIR/work
    mkdir -p "$TMUX_WORK" "$TMUX_DIR/home"
    TMUX_CONFIG=$TMUX_DIR/home/.config/talvero
    TMUX_SOCKET="talvero-test-$$-$RANDOM"
    # A terminal type that the host knows: tmux's own, else screen's.
    TMUX_TERM=tmux-256color
    infocmp "$TMUX_TERM" >/dev/null 2>&1 || TMUX_TERM=screen-256color
    # Escape-time 0: an Esc goes to the program at once, as the program's
    # own escape delay expects; no status line, so the pane is the window.
    cat >"$TMUX_DIR/tmux.conf" <<EOF
set -s escape-time 0
set -g status off
set -g remain-on-exit on
set -g default-terminal $TMUX_TERM
set -g history-limit 100
EOF
    trap tmux_cleanup EXIT
}

# tmux_program PATH: the program's absolute path (the command starts in
# another directory); ends the test when there is none.
tmux_program() {
    if [ -z "${1:-}" ] || [ ! -x "$1" ]; then
        echo "usage: $0 PATH-TO-PROGRAM (no program at '${1:-}')" >&2
        exit 2
    fi
    echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

tmux_cleanup() {
    if [ -n "${TMUX_SOCKET:-}" ]; then
        tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TMUX_SOCKET"  # our own server's socket only
    fi
    if [ -n "${TMUX_DIR:-}" ] && [ -z "${TMUX_KEEP:-}" ]; then
        rm -rf "$TMUX_DIR"
    fi
}

# tmux on the test's own server.
tm() { tmux -L "$TMUX_SOCKET" -f "$TMUX_DIR/tmux.conf" "$@"; }

# tmux_start COMMAND [ARGS...]: runs the command in a new session (ending any
# earlier one).  Its exit status goes to $TMUX_DIR/status.
tmux_start() {
    tm kill-session -t "$TMUX_SESSION" >/dev/null 2>&1 || true
    rm -f "$TMUX_DIR/status"
    TMUX_RUNS=$((TMUX_RUNS + 1))
    local script=$TMUX_DIR/run$TMUX_RUNS.sh q arg
    {
        echo "cd $(printf '%q' "$TMUX_WORK") || exit 99"
        echo "unset USER_INI SYSTEM_INI"
        [ ! -e "$TMUX_DIR/OS2.INI" ] || echo "export USER_INI=$(printf '%q' "$TMUX_DIR/OS2.INI")"
        [ ! -e "$TMUX_DIR/OS2SYS.INI" ] || echo "export SYSTEM_INI=$(printf '%q' "$TMUX_DIR/OS2SYS.INI")"
        echo "export HOME=$(printf '%q' "$TMUX_DIR/home")"
        echo "export XDG_CONFIG_HOME=$(printf '%q' "$TMUX_DIR/home/.config")"
        echo "export LANG=C.UTF-8 LC_ALL=C.UTF-8"
        for name in ${TMUX_ENV:-}; do echo "export $(printf '%q' "$name")"; done
        q=""
        for arg in "$@"; do q+=" $(printf '%q' "$arg")"; done
        echo "$q"
        # The status appears whole: written aside, then renamed.
        local tmp status
        tmp=$(printf '%q' "$TMUX_DIR/status.tmp")
        status=$(printf '%q' "$TMUX_DIR/status")
        echo "echo \$? > $tmp && mv $tmp $status"
    } >"$script"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 tm new-session -d -s "$TMUX_SESSION" -x "$TMUX_WIDTH" -y "$TMUX_HEIGHT" \
        "bash $(printf '%q' "$script")"
}

# tmux_send KEY...: keys by tmux's names (Escape, F10, M-f, Down, Enter, C-c)
# or plain text; all in one go.
tmux_send() { tm send-keys -t "$TMUX_SESSION" "$@"; }

# tmux_type TEXT: the text literally, character by character.
tmux_type() { tm send-keys -t "$TMUX_SESSION" -l "$1"; }

# The pane as text, one line per row.
tmux_screen() { tm capture-pane -p -t "$TMUX_SESSION" -J 2>/dev/null; }

# The terminal title that the program set.
tmux_title() { tm display-message -p -t "$TMUX_SESSION" '#{pane_title}'; }

# tmux_format FORMAT: a tmux format of the pane, such as '#{alternate_on}'
# (the program's full screen is up) or '#{mouse_sgr_flag}' (it asked for
# mouse reports).
tmux_format() { tm display-message -p -t "$TMUX_SESSION" "$1"; }

# tmux_wait_format FORMAT VALUE [SECONDS]: until the format of the pane is
# VALUE.  tmux reads what the program wrote in its own time, also after the
# program has ended: a mode that the program's last output sets (the normal
# screen back, mouse reports off) is waited for, not read once.
tmux_format_is() { [ "$(tmux_format "$1")" = "$2" ]; }
tmux_wait_format() {
    tmux_until "${3:-$TMUX_TIMEOUT}" tmux_format_is "$1" "$2" && return 0
    echo "'$1' is '$(tmux_format "$1")', not '$2'" >&2
    return 1
}

# tmux_until SECONDS COMMAND...: runs the command every tenth of a second
# until it succeeds; 1 when SECONDS pass first.
tmux_until() {
    local limit=$(($1 * 10)) i
    shift
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# True when the pane shows TEXT now, or does not.
tmux_shows() { tmux_screen | grep -qF -- "$1"; }
tmux_lacks() { ! tmux_shows "$1"; }
tmux_title_is() { [ "$(tmux_title)" = "$1" ]; }

# tmux_wait_for TEXT [SECONDS]: until the pane shows TEXT; 1 on a timeout.
tmux_wait_for() {
    tmux_until "${2:-$TMUX_TIMEOUT}" tmux_shows "$1" && return 0
    echo "timed out waiting for: $1" >&2
    return 1
}

# tmux_wait_gone TEXT [SECONDS]: until the pane no longer shows TEXT.
tmux_wait_gone() {
    tmux_until "${2:-$TMUX_TIMEOUT}" tmux_lacks "$1" && return 0
    echo "timed out waiting for the end of: $1" >&2
    return 1
}

# tmux_wait_title TEXT [SECONDS]: until the terminal title is TEXT.
tmux_wait_title() {
    tmux_until "${2:-$TMUX_TIMEOUT}" tmux_title_is "$1" && return 0
    echo "the title is '$(tmux_title)', not '$1'" >&2
    return 1
}

# tmux_wait_exit [EXPECTED] [SECONDS]: waits for the command to end and
# prints its exit status; with EXPECTED, 1 unless the status is that.
tmux_wait_exit() {
    local expected=${1:-} status
    if ! tmux_until "${2:-$TMUX_TIMEOUT}" tmux_ended; then
        echo "timed out waiting for the command to end" >&2
        return 1
    fi
    status=$(cat "$TMUX_DIR/status")
    echo "$status"
    [ -z "$expected" ] || [ "$status" = "$expected" ]
}

# True while the command runs, or once it has ended.
tmux_running() { [ ! -f "$TMUX_DIR/status" ]; }
tmux_ended() { [ -f "$TMUX_DIR/status" ]; }

# tmux_fail MESSAGE: shows the pane and ends the test with status 1.
tmux_fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    tmux_screen >&2 || true
    echo "----------------" >&2
    exit 1
}

# tmux_expect TEXT MESSAGE: fails unless the pane shows TEXT now.
tmux_expect() { tmux_screen | grep -qF -- "$1" || tmux_fail "$2 (no '$1' on the screen)"; }

# tmux_printed TEXT: whether a command's output shows TEXT, the lines that
# scrolled off the pane included; tmux_expect_printed TEXT WHAT waits for it.
tmux_printed() { tm capture-pane -p -J -S -100 -t "$TMUX_SESSION" 2>/dev/null | grep -qF -- "$1"; }
tmux_expect_printed() { tmux_until "$TMUX_TIMEOUT" tmux_printed "$1" || tmux_fail "$2 (no '$1' in the output)"; }

# tmux_file_pick ITEM KEY [NOTE]: Alt+F opens the File pulldown and KEY picks
# ITEM in it.  NOTE ("run 2"), if given, leads each failure message.
tmux_file_pick() {
    tmux_send M-f
    tmux_wait_for "$1" || tmux_fail "${3:+$3: }the File pulldown did not open"
    tmux_send "$2"
}

# tmux_file_open ITEM KEY TARGET WHAT [NOTE]: picks ITEM in the File pulldown
# and waits for the dialog WHAT, which shows TARGET.
tmux_file_open() {
    tmux_file_pick "$1" "$2" "${5:-}"
    tmux_wait_for "$3" || tmux_fail "${5:+$5: }$4 did not open"
}

# tmux_file_exit [NOTE]: File, Exit; fails unless the program ends with status 0.
tmux_file_exit() {
    tmux_file_pick Exit x "${1:-}"
    tmux_wait_exit 0 || tmux_fail "${1:+$1: }the exit status is not 0"
}

# tmux_find TEXT [N]: prints the cell "x y" (from 0) where TEXT shows for
# the Nth time (default the first), row by row, left to right.
tmux_find() {
    local text=$1 n=${2:-1} y=0 x line prefix
    while IFS= read -r line; do
        x=0
        while [[ $line == *"$text"* ]]; do
            prefix=${line%%"$text"*}
            x=$((x + ${#prefix}))
            n=$((n - 1))
            if [ "$n" -eq 0 ]; then
                echo "$x $y"
                return 0
            fi
            line=${line#*"$text"}
            x=$((x + ${#text}))
        done
        y=$((y + 1))
    done < <(tmux_screen)
    return 1
}

# tmux_click X Y [double]: a left click (or two) on the cell, as the terminal
# reports it to a program that asked for mouse reports (the SGR form).
tmux_click() {
    local report
    report=$(printf '\033[<0;%d;%dM\033[<0;%d;%dm' $(($1 + 1)) $(($2 + 1)) $(($1 + 1)) $(($2 + 1)))
    [ "${3:-}" = double ] && report+=$report
    tmux_type "$report"
}

# tmux_click_text TEXT [N] [double]: clicks the first cell of the Nth TEXT
# on the screen.
tmux_click_text() {
    local at
    at=$(tmux_find "$1" "${2:-1}") || tmux_fail "cannot click '$1': not on the screen"
    # shellcheck disable=SC2086
    tmux_click $at "${3:-}"
}

# profile_entries FILE: one line for each key of the profile file, in its
# order: application, key and value in hex (needs python3).
profile_entries() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
def name(off, length):
    return data[off:off + length - 1]
app = struct.unpack_from("<I", data, 4)[0]
while app:
    nxt, key, _, alen, _, aoff = struct.unpack_from("<IIIHHI", data, app)
    while key:
        knext, _, klen, _, koff, vlen, _, voff = struct.unpack_from("<IIHHIHHI", data, key)
        print(name(aoff, alen).hex(), name(koff, klen).hex(), data[voff:voff + vlen].hex())
        key = knext
    app = nxt
PY
}

# tmux_answer_new_file [y|n]: dialog 102 asks before it makes a file that is
# not there; waits for that question and answers it (default y).  Where the
# file may be there already, tmux_name_file NAME types the name, presses
# Enter and says Yes should the question come.
tmux_answer_new_file() {
    tmux_wait_for "[ Yes ]" || tmux_fail "no question before a new file was made"
    tmux_send "${1:-y}"
    tmux_wait_gone "[ Yes ]" || tmux_fail "the question before a new file did not go"
}

asked_or_gone() { tmux_shows "[ Yes ]" || tmux_lacks '"Restore from"'; }
tmux_name_file() {
    tmux_type "$1"
    tmux_send Enter
    tmux_until "$TMUX_TIMEOUT" asked_or_gone || tmux_fail "Enter on the name $1 did nothing"
    if tmux_shows "[ Yes ]"; then tmux_answer_new_file y; fi
}
