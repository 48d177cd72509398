#!/usr/bin/env bash
# The Debian package of make package: its control fields (dpkg-deb -I), the
# files it holds (dpkg-deb -c), and its program and manual page unpacked
# (dpkg-deb -x) and run, as `apt install ./talvero_*.deb` would leave them.
# Usage: contents.sh talvero_VERSION_ARCH.deb
set -uo pipefail
deb=$1
[ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

info=$(dpkg-deb -I "$deb") || { echo "FAIL: dpkg-deb cannot read $deb"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = talvero ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Version)" ] || fail "no Version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[[ $(field Description) == *OS/2* ]] || fail "Description: $(field Description)"
# What the program links, each a package of the host: the terminal library
# among them, and libc.
depends=$(field Depends)
for library in libncursesw6 libtinfo6 libc6 libstdc++6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
        fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/talvero ./usr/share/man/man1/talvero.1.gz ./usr/share/bash-completion/completions/talvero \
    ./usr/share/zsh/vendor-completions/_talvero; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
# Nothing outside /usr, and nothing of the build (tests, libraries, headers).
stray=$(awk '{ print $NF }' <<<"$contents" | grep -v -e '^\./$' -e '^\./usr/' -e '^\./usr$')
[ -z "$stray" ] || fail "files outside /usr: $stray"
grep -E -q '\.(a|h|o)$|/test' <<<"$contents" && fail "build files in the package: $contents"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x"
program=$unpacked/usr/bin/talvero
[ -x "$program" ] || fail "usr/bin/talvero is not executable"
file -b "$program" | grep -q 'stripped' && ! file -b "$program" | grep -q 'not stripped' ||
    fail "the program is not stripped: $(file -b "$program")"
file -b "$program" | grep -q 'with debug_info' && fail "the program holds debug information"
version=$("$program" --version </dev/null) || fail "talvero --version ended with $?"
[ "$version" = "talvero $(field Version)" ] || fail "talvero --version says '$version', the package is $(field Version)"
"$program" --help </dev/null | grep -q '^Commands:' || fail "talvero --help"
if command -v man >/dev/null 2>&1; then
    page=$(MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/talvero.1.gz" 2>&1 </dev/null)
    grep -q 'EXIT STATUS' <<<"$page" || fail "man -l talvero.1.gz: $page"
fi
bash -n "$unpacked/usr/share/bash-completion/completions/talvero" || fail "the completion is not bash"
if command -v zsh >/dev/null 2>&1; then
    zsh -n "$unpacked/usr/share/zsh/vendor-completions/_talvero" || fail "the completion is not zsh"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of $deb failed"
    exit 1
fi
echo "package $(basename "$deb"): $(wc -l <<<"$contents") entries, depends on $depends"
