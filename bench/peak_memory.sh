#!/usr/bin/env bash
# Peak memory of a backup in the real program: starts build/talvero in a
# detached tmux session with a user profile of small keys of each size given
# (in MB; default 10 and 60) as USER_INI, runs "Backup system INIs..." into a
# new directory, and reads the process's high-water mark (VmHWM) once both
# targets are written.  The same run with empty profiles gives the
# program's own constant part; the figure is how far the peak lies above it,
# against the size of the two profiles (aim: 1.5 times).
# Usage: bench/peak_memory.sh [path/to/talvero] [MB...]
set -euo pipefail
bin=$(realpath "${1:-build/talvero}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 60)
command -v tmux >/dev/null || { echo "peak_memory: tmux is missing" >&2; exit 77; }
command -v python3 >/dev/null || { echo "peak_memory: python3 is missing" >&2; exit 77; }
dir=$(mktemp -d)
sock=""
trap 'rm -rf "$dir"' EXIT

# make_profile FILE MB: applications of 100 keys, values of 40 to 100 bytes.
make_profile() { python3 "$(dirname "$0")/make_profile.py" "$1" "$2"; }

wait_for() {
    for _ in $(seq 300); do
        tmux -L "$sock" capture-pane -p 2>/dev/null | grep -qF "$1" && return 0
        sleep 0.1
    done
    echo "peak_memory: '$1' did not show" >&2
    tmux -L "$sock" kill-server 2>/dev/null || true
    exit 1
}

# peak NAME USER_INI: the program's VmHWM (kB) after a backup with that user
# profile, in a directory and a tmux server of the run's own.
peak() {
    local run=$dir/run-$1
    shift
    mkdir -p "$run/backup"
    sock="talvero-peak-$$-${run##*-}"
    tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 30 -e TERM=xterm-256color \
      -e USER_INI="$1" -e SYSTEM_INI="$dir/OS2SYS.INI" -c "$run/backup" \
      "\"$bin\"; echo \$? > \"$run/status\"; sleep 5"
    tmux -L "$sock" set -s escape-time 0
    wait_for "OS2 INI File Management"
    # The program is the only child of the pane's shell.
    local pid
    pid=$(ps -o pid= --ppid "$(tmux -L "$sock" display-message -p '#{pane_pid}')" | tr -d ' ' | head -n 1)
    tmux -L "$sock" send-keys M-f; sleep 0.3; tmux -L "$sock" send-keys b
    wait_for "Backup OS2.INI and OS2SYS.INI"
    tmux -L "$sock" send-keys Enter
    for _ in $(seq 600); do [ -s "$run/backup/OS2SYSSV.INI" ] && break; sleep 0.1; done
    wait_for "OS2 INI File Management"
    copied=$(stat -c %s "$run/backup/OS2SV.INI")
    [ "$copied" = "$(stat -c %s "$1")" ] ||
        echo "peak_memory: OS2SV.INI has $copied bytes, not those of $1" >&2
    awk '/VmHWM/ {print $2}' "/proc/$pid/status"
    tmux -L "$sock" send-keys M-F4
    for _ in $(seq 50); do [ -s "$run/status" ] && break; sleep 0.1; done
    tmux -L "$sock" kill-server 2>/dev/null || true
}

# The system profile and the smallest user profile: empty ones (the header alone).
printf '\377\377\377\377\0\0\0\0\024\0\0\0\0\0\0\0\0\0\0\0' >"$dir/OS2SYS.INI"
cp "$dir/OS2SYS.INI" "$dir/EMPTY.INI"
base=$(peak empty "$dir/EMPTY.INI")
system=$(stat -c %s "$dir/OS2SYS.INI")
echo "peak memory of a backup of empty profiles: $base kB (the constant)"
for mb in "${sizes[@]}"; do
    make_profile "$dir/P$mb.INI" "$mb"
    user=$(stat -c %s "$dir/P$mb.INI")
    hwm=$(peak "$mb" "$dir/P$mb.INI")
    awk -v mb="$mb" -v hwm="$hwm" -v base="$base" -v size=$((user + system)) 'BEGIN {
        ratio = (hwm - base) * 1024 / size
        printf "backup of a %d MB user profile: peak %d kB, %.1f MB above the constant = %.2f times the profiles (%.1f MB; aim 1.5%s)\n",
               mb, hwm, (hwm - base) / 1024, ratio, size / 1048576, ratio <= 1.5 ? "" : ", missed" }'
done
