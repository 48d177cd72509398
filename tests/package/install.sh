#!/usr/bin/env bash
# make install into a staging DESTDIR, then make uninstall with the same:
# the stripped program, its manual page and its completion arrive, and
# uninstall takes back exactly those files.
# Usage: install.sh RELEASE_BUILD
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A file of another program in the same directories stays.
mkdir -p "$stage/usr/local/bin" && touch "$stage/usr/local/bin/other"
make -s install RELEASE_BUILD="$build" DESTDIR="$stage" PREFIX=/usr/local >/dev/null || fail "make install"
installed=$(cd "$stage" && find . -type f | sort | paste -sd ' ')
wanted="./usr/local/bin/other ./usr/local/bin/talvero ./usr/local/share/bash-completion/completions/talvero"
wanted+=" ./usr/local/share/man/man1/talvero.1.gz ./usr/local/share/zsh/site-functions/_talvero"
[ "$installed" = "$wanted" ] || fail "installed: $installed"
file -b "$stage/usr/local/bin/talvero" | grep -q 'not stripped' && fail "the installed program is not stripped"
"$stage/usr/local/bin/talvero" --version </dev/null | grep -q '^talvero ' || fail "the installed program does not run"

make -s uninstall RELEASE_BUILD="$build" DESTDIR="$stage" >/dev/null || fail "make uninstall"
left=$(cd "$stage" && find . -type f | paste -sd ' ')
[ "$left" = "./usr/local/bin/other" ] || fail "left after uninstall: $left"
# A second uninstall has nothing to take back, and says so.
make -s uninstall RELEASE_BUILD="$build" DESTDIR="$stage" >/dev/null 2>&1 && fail "a second uninstall succeeded"

[ "$failures" -eq 0 ] || exit 1
echo "make install and uninstall: all cases passed"
