#!/bin/bash
# A backup killed before its target is in place leaves the old target whole.
# The program with the test save hook (build/tests/talvero_hooked) holds the
# first save of SAVE/OS2SV.INI just before its rename: the new copy then
# already holds every key of the user profile (no half-filled target was
# written before it, not even by the idle saves while the worker copied);
# (the old backup's key gone: the copy replaces the file it goes into);
# kill -9 there, and OS2SV.INI is still the old backup, byte for byte, and no
# OS2SYSSV.INI was made.
source "$(dirname "$0")/lib.sh"
hooked=${2:-}
[ -x "$hooked" ] || { echo "no hooked program given: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }
tmux_init
mkdir -p "$TMUX_WORK/SAVE" "$TMUX_DIR/hold"
mkfifo "$TMUX_DIR/hold/release"
# write_profile FILE APPS KEYS NAME: a profile of APPS applications (NAME 0,
# NAME 1, ...) of KEYS keys each.
write_profile() {
    python3 - "$@" <<'PY'
import struct, sys
path, apps, keys, name = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode()
out = bytearray(struct.pack("<IIIII", 0xFFFFFFFF, 20, 0, 0, 0))
for a in range(apps):
    app = b"%s %d\0" % (name, a)
    at = len(out)
    out += struct.pack("<IIIHHI", 0, at + 20 + len(app), 0, len(app), len(app), at + 20) + app
    for k in range(keys):
        key, value = b"Key %d\0" % k, (b"value %d of %d " % (k, a)) * 4 + b"\0"
        kat = len(out)
        end = kat + 24 + len(key) + len(value)
        nxt = end if k + 1 < keys else 0
        out += struct.pack("<IIHHIHHI", nxt, 0, len(key), len(key), kat + 24, len(value), len(value),
                           kat + 24 + len(key)) + key + value
    if a + 1 < apps:
        struct.pack_into("<I", out, at, len(out))
struct.pack_into("<I", out, 8, len(out))
open(path, "wb").write(out)
PY
}
# The old backup: one application with one key.  The user profile: large
# enough that the main loop goes idle while the worker copies it.
write_profile "$TMUX_WORK/SAVE/OS2SV.INI" 1 1 "Old backup"
write_profile "$TMUX_DIR/OS2.INI" 100 500 Application
cp "$TMUX_WORK/SAVE/OS2SV.INI" "$TMUX_DIR/old-backup"

export TALVERO_TEST_HOLD=rename:SAVE/OS2SV.INI TALVERO_TEST_HOLD_DIR=$TMUX_DIR/hold
TMUX_ENV="TALVERO_TEST_HOLD TALVERO_TEST_HOLD_DIR" tmux_start "$(tmux_program "$hooked")"
tmux_wait_for "OS2 INI File Management" || tmux_fail "no main window"

tmux_file_open "Backup system INIs..." b "Backup OS2.INI and OS2SYS.INI" "dialog 103"
tmux_send Tab Tab Tab
tmux_send End Enter
tmux_wait_for "work\\SAVE\\" || tmux_fail "Enter on [SAVE] did not move there"
tmux_send Tab Enter
tmux_wait_for "Replace them" || tmux_fail "no question before replacing the old backup"
tmux_send y
tmux_until "$TMUX_TIMEOUT" test -f "$TMUX_DIR/hold/held" || tmux_fail "no save of OS2SV.INI began"

temp=$(ls "$TMUX_WORK/SAVE/" | grep '^OS2SV\.INI\.tmp-' | head -n 1)
[ -n "$temp" ] || tmux_fail "the save of OS2SV.INI has no temporary file"
# The old backup's key is gone: the copy holds the user profile alone.
expected=$(profile_entries "$TMUX_DIR/OS2.INI")
[ "$(profile_entries "$TMUX_WORK/SAVE/$temp")" = "$expected" ] ||
    tmux_fail "the first copy of OS2SV.INI to be saved is not the whole user profile alone"

# The program is the only child of the pane's shell.
program=$(ps -o pid= --ppid "$(tmux_format '#{pane_pid}')" | tr -d ' ')
[ -n "$program" ] || tmux_fail "the program's process is not found"
kill -KILL "$program"
tmux_until "$TMUX_TIMEOUT" tmux_ended || tmux_fail "the program did not end"

cmp -s "$TMUX_DIR/old-backup" "$TMUX_WORK/SAVE/OS2SV.INI" || tmux_fail "the old OS2SV.INI was not left whole"
[ ! -e "$TMUX_WORK/SAVE/OS2SYSSV.INI" ] || tmux_fail "OS2SYSSV.INI was made although the backup was killed"
echo "ok"
