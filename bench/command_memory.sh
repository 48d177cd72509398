#!/usr/bin/env bash
# Peak memory of the command line's commands: each command of build/talvero
# runs once on a profile of small keys of each size given (in MB; default 10
# and 60), made as bench/ makes its fixtures (applications of 100 keys,
# values of 40 to 100 bytes) with one group of one program in front, and its
# high-water mark (VmHWM, the maximum resident set that /usr/bin/time reports)
# is read.  The same commands on an empty profile give the program's constant
# part; the figure is how far the peak lies above it, against the profile's
# size.  A dump loaded again must give back the same profile (diff says equal).
# Usage: bench/command_memory.sh [path/to/talvero] [MB...]
set -euo pipefail
bin=$(realpath "${1:-build/talvero}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 60)
command -v python3 >/dev/null || { echo "command_memory: python3 is missing" >&2; exit 77; }
[ -x /usr/bin/time ] || { echo "command_memory: /usr/bin/time is missing" >&2; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# make_profile FILE MB: the group list with "Main Group", its program "OS/2
# Window" and the group's application, then applications of 100 keys with
# values of 40 to 100 bytes up to MB megabytes (0: the group alone).
make_profile() { python3 "$(dirname "$0")/make_profile.py" "$1" "$2" --group; }

# peak NAME COMMAND...: runs the command in the run's directory, its output
# to NAME.out, and prints its VmHWM in kB and its real time in seconds.
peak() {
    local name=$1
    shift
    (cd "$dir" && /usr/bin/time -f "%M %e" -o "$name.kb" "$@" >"$name.out" 2>"$name.err") || true
    tail -n 1 "$dir/$name.kb"
}

# measure MB PROFILE: every command on that profile; "name kB" lines.
measure() {
    local mb=$1 p=$2
    rm -rf "$dir/backup" "$dir/x.INI" "$dir/loaded.INI"
    cp "$dir/SMALL.INI" "$dir/user.INI"
    mkdir "$dir/backup"
    cp "$p" "$dir/copy.INI"
    echo "check $(peak check "$bin" check "$p")"
    echo "dump $(peak dump "$bin" dump "$p")"
    cp "$dir/dump.out" "$dir/text"
    echo "load $(peak load "$bin" load text loaded.INI)"
    echo "diff $(peak diff "$bin" diff "$p" copy.INI)"
    # The round trip: the loaded profile equals the original, to the byte.
    "$bin" diff "$p" "$dir/loaded.INI" >/dev/null && cmp -s "$p" "$dir/loaded.INI" ||
        echo "command_memory: the dump of $p loaded again differs from it" >&2
    echo "groups $(peak groups "$bin" groups "$p")"
    echo "groups-json $(peak groups-json "$bin" groups --json "$p")"
    echo "extract $(peak extract "$bin" --user "$p" extract "Main Group" --to x.INI)"
    echo "reload $(peak reload "$bin" --user user.INI reload "$p")"
    echo "backup $(peak backup "$bin" --user "$p" --system "$dir/SMALL.INI" backup backup)"
    cmp -s "$p" "$dir/backup/OS2SV.INI" || echo "command_memory: OS2SV.INI differs from $p" >&2
}

make_profile "$dir/SMALL.INI" 0
measure 0 "$dir/SMALL.INI" >"$dir/base"
echo "peak memory of the commands (VmHWM; above the constant, the commands on an empty profile, against the profile's size)"
for mb in "${sizes[@]}"; do
    make_profile "$dir/P$mb.INI" "$mb"
    measure "$mb" "$dir/P$mb.INI" >"$dir/m$mb"
    size=$(stat -c %s "$dir/P$mb.INI")
    # diff holds both of its profiles, here two of the same size.
    awk -v mb="$mb" -v size="$size" 'NR == FNR { base[$1] = $2; next } {
        n = $1 == "diff" ? 2 : 1
        printf "%-12s %3d MB: peak %7d kB, constant %5d kB, %.2f times the profile%s, %.2f s\n",
               $1, mb, $2, base[$1], ($2 - base[$1]) * 1024 / (n * size), n == 2 ? "s" : "", $3 }' "$dir/base" "$dir/m$mb"
done
