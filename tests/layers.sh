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

app=(common/ jobs/ words/ textform/ backup/ filesel/ transfer/ shell/ resources/ cli/ browser/)
shopt -s globstar nullglob
check "$src"/platform/**/*.{h,cpp,inc} -- "${app[@]}"
check "$src"/platform/pm/*.{h,cpp} -- platform/prf.h platform/profile/ platform/dos platform/term/
check "$src"/platform/term/*.{h,cpp} -- platform/pm platform/prf.h platform/profile/ platform/dos
check "$src"/platform/dos/*.{h,cpp} "$src"/platform/dos.h -- platform/pm platform/term/ platform/screen.h \
    platform/prf.h platform/profile/
check "$src"/platform/profile/*.{h,cpp} "$src"/platform/prf.h -- platform/pm platform/term/ platform/screen.h
check "$src"/platform/profile/profile_format.* "$src"/platform/profile/program_list.* -- platform/dos.h \
    platform/prf.h platform/profile/storage.h platform/profile/starter.h platform/signals.h
check "$src"/textform/*.{h,cpp} -- common/ jobs/ backup/ filesel/ transfer/ shell/ resources/ cli/ browser/ platform/pm platform/term/ platform/screen.h \
    platform/dos platform/prf.h platform/profile/storage.h platform/profile/starter.h platform/signals.h
check "$src"/resources/*.{h,cpp} -- common/ jobs/ textform/ backup/ filesel/ transfer/ shell/ cli/ browser/
check "$src"/common/*.{h,cpp} -- jobs/ textform/ backup/ filesel/ transfer/ shell/ cli/ browser/
check "$src"/words/*.{h,cpp} -- platform/pm platform/term/ platform/screen.h common/messages.h common/status.h \
    resources/ textform/ backup/ filesel/ transfer/ shell/ cli/ browser/
check "$src"/jobs/*.{h,cpp} -- words/ platform/pm.h platform/term/ platform/screen.h common/messages.h common/status.h \
    resources/ textform/ backup/ filesel/ transfer/ shell/ cli/ browser/
check "$src"/filesel/*.{h,cpp} -- jobs/ textform/ backup/ transfer/ shell/ cli/ browser/
check "$src"/browser/*.{h,cpp} -- backup/ transfer/ shell/ cli/
check "$src"/backup/*.{h,cpp} -- textform/ transfer/ shell/ cli/ browser/
check "$src"/transfer/*.{h,cpp} -- textform/ backup/ shell/ cli/ browser/
check "$src"/cli/*.{h,cpp} -- shell/ filesel/ backup/ transfer/ resources/ common/messages.h common/status.h \
    platform/pm platform/term/ platform/screen.h

# A path's folder names its library: each library of CMakeLists.txt takes its
# sources from the one folder given here, and no other library takes any from
# it.  A new library gets a folder of its own and a line here; the calls of
# a library that only tests use (talvero_X_testing) stay in X's folder.
declare -A folder=(
    [talvero_os2]=platform [talvero_signals]=platform [talvero_dos]=platform/dos
    [talvero_profile_format]=platform/profile [talvero_profile]=platform/profile
    [talvero_pm]=platform/pm [talvero_pm_headless]=platform/pm [talvero_term]=platform/term
    [talvero_resources]=resources [talvero_state]=common [talvero_common]=common
    [talvero_jobs]=jobs [talvero_words]=words [talvero_filesel]=filesel [talvero_transfer]=transfer [talvero_backup]=backup
    [talvero_browser]=browser [talvero_shell]=shell [talvero_textform]=textform [talvero_cli]=cli
)
# Folders that hold two libraries, the lower of which needs no window or no
# file: the basic types and the signals; AppState and the message helpers;
# the pure format and the profile calls; the window system and its headless
# backend.
shared="platform common platform/profile platform/pm"
lists="$(tr '\n' ' ' < "${1:-.}/CMakeLists.txt" | grep -oE 'add_library\(talvero_[a-z_0-9]+ STATIC[^)]*\)')"
while read -r decl; do
    [ -n "$decl" ] || continue
    name="$(sed -E 's/add_library\((talvero_[a-z_0-9]+).*/\1/' <<<"$decl")"
    # A library's test-only calls (talvero_X_testing) live in its folder.
    want="${folder[$name]:-${folder[${name%_testing}]:-}}"
    if [ -z "$want" ]; then
        echo "CMakeLists.txt: library $name has no folder in tests/layers.sh"
        fail=1
        continue
    fi
    for source in $(grep -oE 'src/[A-Za-z0-9_/.]+\.cpp' <<<"$decl"); do
        dir="$(dirname "${source#src/}")"
        if [ "$dir" != "$want" ]; then
            echo "CMakeLists.txt: $source is in $name, whose folder is src/$want"
            fail=1
        fi
    done
done <<<"$lists"
for dir in $(printf '%s\n' "${folder[@]}" | sort | uniq -d); do
    if [[ " $shared " != *" $dir "* ]]; then
        echo "tests/layers.sh: src/$dir holds more than one library"
        fail=1
    fi
done
exit $fail
