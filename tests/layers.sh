#!/bin/bash
# The includes keep the libraries' direction of use (docs/architecture.md):
# no file includes a header of a library above its own.  The linker catches
# an upward call; this catches an upward include of a header alone (types,
# constants, inline code).  Usage: layers.sh SOURCE_DIR
set -u
src="${1:-.}/src"
fail=0

# check FILES... -- FORBIDDEN-PREFIX...
check() {
    local files=() forbidden=() seen=0
    for arg in "$@"; do
        if [ "$arg" = "--" ]; then seen=1; continue; fi
        if [ $seen -eq 0 ]; then files+=("$arg"); else forbidden+=("$arg"); fi
    done
    for file in "${files[@]}"; do
        [ -f "$file" ] || continue
        while IFS= read -r line; do
            local header="${line#*\"}"
            header="${header%%\"*}"
            for prefix in "${forbidden[@]}"; do
                if [[ "$header" == "$prefix"* ]]; then
                    echo "${file#"$src"/}: includes $header, above its layer"
                    fail=1
                fi
            done
        done < <(grep -E '^#include "' "$file")
    done
}

app=(common/ backup/ filesel/ transfer/ shell/ resources/ cli/)
shopt -s globstar nullglob
check "$src"/platform/**/*.{h,cpp,inc} -- "${app[@]}"
check "$src"/platform/pm/*.{h,cpp} -- platform/prf.h platform/profile/ platform/dos platform/term/
check "$src"/platform/term/*.{h,cpp} -- platform/pm platform/prf.h platform/profile/ platform/dos
check "$src"/platform/dos/*.{h,cpp} "$src"/platform/dos.h -- platform/pm platform/term/ platform/screen.h \
    platform/prf.h platform/profile/
check "$src"/platform/profile/*.{h,cpp} "$src"/platform/prf.h -- platform/pm platform/term/ platform/screen.h
check "$src"/platform/profile/profile_format.* "$src"/platform/profile/program_list.* -- platform/dos.h \
    platform/prf.h platform/profile/storage.h platform/profile/starter.h platform/signals.h
check "$src"/resources/*.{h,cpp} -- common/ backup/ filesel/ transfer/ shell/ cli/
check "$src"/common/*.{h,cpp} -- backup/ filesel/ transfer/ shell/ cli/
check "$src"/backup/*.{h,cpp} "$src"/filesel/*.{h,cpp} "$src"/transfer/*.{h,cpp} -- shell/ cli/
check "$src"/backup/copy.cpp "$src"/backup/hooks.* "$src"/transfer/write.* -- platform/pm.h platform/term/ \
    common/messages.h filesel/
check "$src"/cli/*.{h,cpp} -- shell/ filesel/ platform/pm platform/term/ platform/screen.h common/messages.h
exit $fail
