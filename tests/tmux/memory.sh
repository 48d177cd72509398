#!/bin/bash
# Files that would take memory out of proportion, under an address-space
# limit of 64 MB (prlimit): a sparse file whose header declares 4 GB and a
# real file of 100 MB.  Neither aborts the program.  In dialog 102 the sparse
# one is "not a profile" and the large one "Not enough memory to open"; the
# dialog stays, the program goes on and ends normally.  As USER_INI, each
# ends the start with status 1 and one line.
source "$(dirname "$0")/lib.sh"
command -v prlimit >/dev/null 2>&1 || { echo "prlimit is not installed: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }
tmux_init
program=$(tmux_program "$1")
limit=$((64 * 1024 * 1024))

python3 - "$TMUX_WORK" <<'PY'
import struct, sys
work = sys.argv[1]
# An empty profile's header, its size field saying 4 GB, the file as long
# and holding nothing more.
with open(work + "/SPARSE.INI", "wb") as f:
    f.write(struct.pack("<IIIII", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0))
    f.truncate(0xFFFFFFFF)
# A valid profile of 100 MB: an empty one followed by a gap of real bytes.
size = 100 << 20
with open(work + "/BIG.INI", "wb") as f:
    f.write(struct.pack("<IIIII", 0xFFFFFFFF, 0, size, 0, 0))
    block = b"\x01" * (1 << 20)
    left = size - 20
    while left > 0:
        f.write(block[:min(left, len(block))])
        left -= len(block)
PY

for name in SPARSE BIG; do
    out=$(USER_INI=$TMUX_WORK/$name.INI SYSTEM_INI=$TMUX_WORK/$name.INI prlimit --as=$limit "$program" </dev/null 2>&1)
    status=$?
    [ "$status" = 1 ] || tmux_fail "$name as USER_INI: status $status, not 1 ($out)"
    [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || tmux_fail "$name as USER_INI: not one line: $out"
done
case $out in *"Not enough memory to open $TMUX_WORK/BIG.INI"*) ;; *) tmux_fail "BIG.INI as USER_INI: $out" ;; esac

tmux_start prlimit --as=$limit "$program"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window under the limit"
tmux_file_open "Open .INI file..." o '"Restore from"' "dialog 102"
tmux_send Tab Tab
tmux_type SPARSE
tmux_send Enter
tmux_wait_for "declares 4294967295 bytes" || tmux_fail "the sparse file is not refused as it should be"
tmux_send Enter
tmux_wait_for '"Restore from"' || tmux_fail "dialog 102 did not stay open"
tmux_send BSpace BSpace BSpace BSpace BSpace BSpace
tmux_type BIG
tmux_send Enter
tmux_wait_for "Not enough memory to open" || tmux_fail "the large file is not reported"
tmux_send Enter
tmux_wait_for '"Restore from"' || tmux_fail "dialog 102 did not stay open after the large file"
tmux_send Escape
tmux_wait_gone '"Restore from"' || tmux_fail "Esc did not end dialog 102"
tmux_file_exit
echo "ok"
