#!/usr/bin/env bash
# Takes back what `make install` put in place: the files that its manifest
# lists (below DESTDIR, as install put them there), nothing else.  Directories
# are left, as other programs may share them.  The manifest goes once every
# file it lists is gone.
# Usage: uninstall.sh BUILD/install_manifest.txt [DESTDIR]
set -euo pipefail
manifest=$1
destdir=${2:-}
if [ ! -f "$manifest" ]; then
    echo "uninstall: $manifest does not exist: nothing was installed from this build (make install writes it)" >&2
    exit 1
fi
status=0
# The manifest's last line has no newline.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    file=$destdir$file
    if [ ! -e "$file" ] && [ ! -L "$file" ]; then
        echo "uninstall: $file is not there (installed with another DESTDIR?)" >&2
        status=1
    elif rm -f -- "$file"; then
        echo "removed $file"
    else
        status=1
    fi
done <"$manifest"
[ "$status" -eq 0 ] && rm -f -- "$manifest"
exit "$status"
