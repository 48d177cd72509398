#!/bin/bash
# The shipped program carries no call that only tests use: no function that
# the test-only libraries (talvero_*_testing) define is in the binary.
# Usage: product_symbols.sh PROGRAM TESTING-LIBRARY...
set -u
program="$1"
shift
fail=0
ours="$(nm --defined-only "$program" | awk '{print $3}' | sort -u)"
for library in "$@"; do
    while read -r symbol; do
        [ -n "$symbol" ] || continue
        if grep -qxF -- "$symbol" <<<"$ours"; then
            echo "$(basename "$program") carries $(c++filt "$symbol"), which only tests use ($(basename "$library"))"
            fail=1
        fi
    done < <(nm --defined-only "$library" | awk '$2 == "T" {print $3}' | sort -u)
done
exit $fail
