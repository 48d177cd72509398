#!/usr/bin/env bash
# The system calls that opening dialog 102 makes in a directory of 100,000
# and of 1,000,000 entries (one fill, both lists), beside those of `ls -U` on
# the same directory: the looks at entries (newfstatat, statx, lstat) and the
# reads of the directory (getdents64).  Needs strace and the fixtures that
# `make bench` keeps.  Usage: bench/count_syscalls.sh [build-bench]
set -euo pipefail
build=${1:-build-bench}
command -v strace >/dev/null || { echo "count_syscalls: strace is missing" >&2; exit 77; }
export TALVERO_BENCH_FIXTURES=$(realpath "$build")/fixtures TALVERO_BENCH_NO_FLOORS=1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
count() { awk '$NF ~ /^(newfstatat|statx|lstat|stat|fstatat64|getdents64|readlink)$/ {printf " %s %s", $NF, $4}' "$out"; }
for n in 100000 1000000; do
    # One iteration; the fixtures exist already, so the program's start and
    # the fill are all that is counted.
    strace -f -c -o "$out" "$build/bench/talvero_bench" --benchmark_filter="^OpenDialog/$n/" \
        --benchmark_min_time=0.000001 >/dev/null 2>&1
    echo "dialog 102 in $n entries:$(count)"
    strace -f -c -o "$out" ls -U "$TALVERO_BENCH_FIXTURES/MANY$n" >/dev/null
    echo "ls -U of the same directory:$(count)"
done
