#!/usr/bin/env bash
# Peak memory of the real program with a user profile of about 2 MB (20,000
# keys) open: starts build/talvero in a detached tmux session, waits for the
# main window, runs a backup of both profiles (which reads every key), and
# reads the process's high-water mark (VmHWM) before leaving with Alt+F4.
# Usage: bench/peak_memory.sh [path/to/talvero]
set -euo pipefail
bin=$(realpath "${1:-build/talvero}")
command -v tmux >/dev/null || { echo "peak_memory: tmux is missing" >&2; exit 77; }
dir=$(mktemp -d)
sock="talvero-peak-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

python3 - "$dir/OS2.INI" <<'PY'
import struct, sys
apps = []
for a in range(200):
    keys = []
    for k in range(100):
        n = 40 + (a * 37 + k * 11) % 61
        keys.append((b"Key_%05d\0" % (a * 100 + k), b"v" * (n - 1) + b"\0"))
    apps.append((b"Application_%03d\0" % a, keys))
out = bytearray(20)
for i, (name, keys) in enumerate(apps):
    rec = len(out)
    out += bytes(20) + name
    first = len(out) if keys else 0
    for j, (key, value) in enumerate(keys):
        krec = len(out)
        out += bytes(24) + key + value
        nxt = len(out) if j + 1 < len(keys) else 0
        struct.pack_into("<IIHHIHHI", out, krec, nxt, 0, len(key), len(key), krec + 24,
                         len(value), len(value), krec + 24 + len(key))
    nxt = len(out) if i + 1 < len(apps) else 0
    struct.pack_into("<IIIHHI", out, rec, nxt, first, 0, len(name), len(name), rec + 20)
struct.pack_into("<IIIII", out, 0, 0xFFFFFFFF, 20, len(out), 0, 0)
open(sys.argv[1], "wb").write(out)
PY
# The system profile: an empty one (the header alone).
printf '\377\377\377\377\0\0\0\0\024\0\0\0\0\0\0\0\0\0\0\0' >"$dir/OS2SYS.INI"
size=$(stat -c %s "$dir/OS2.INI")
mkdir -p "$dir/backup"

tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 30 -e TERM=xterm-256color \
  -e USER_INI="$dir/OS2.INI" -e SYSTEM_INI="$dir/OS2SYS.INI" -c "$dir/backup" \
  "\"$bin\"; echo \$? > \"$dir/status\"; sleep 5"
tmux -L "$sock" set -s escape-time 0
wait_for() {
  for _ in $(seq 100); do
    tmux -L "$sock" capture-pane -p | grep -qF "$1" && return 0
    sleep 0.1
  done
  echo "peak_memory: '$1' did not show" >&2; exit 1
}
wait_for "OS2 INI File Management"
pid=$(pgrep -f -n "^$bin$" || pgrep -n talvero)
# Backup system INIs... (Alt+F, then B), then Enter in dialog 103.
tmux -L "$sock" send-keys M-f; sleep 0.3; tmux -L "$sock" send-keys b
wait_for "Backup OS2.INI and OS2SYS.INI"
tmux -L "$sock" send-keys Enter
for _ in $(seq 100); do [ -s "$dir/backup/OS2SYSSV.INI" ] && break; sleep 0.1; done
sleep 0.5
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
tmux -L "$sock" send-keys M-F4
for _ in $(seq 50); do [ -s "$dir/status" ] && break; sleep 0.1; done
echo "profile: $size bytes; backup copy: $(stat -c %s "$dir/backup/OS2SV.INI" 2>/dev/null || echo none) bytes"
echo "peak resident memory (VmHWM): $hwm kB; exit status $(cat "$dir/status" 2>/dev/null || echo '?')"
