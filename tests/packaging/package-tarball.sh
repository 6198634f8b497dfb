#!/usr/bin/env bash
# The portable tarball holds the program folder alone: lumbo-timer/ with the
# executable, its sound module, gong.wav and infos.txt; unpacked, the program
# runs from there.
source_dir=$1
build=$2
source "$(dirname "$0")/testlib.sh"

(cd "$build" && cpack -B "$work/out" >/dev/null)
tarballs=("$work"/out/*.tar.gz)
[ ${#tarballs[@]} -eq 1 ] && [ -f "${tarballs[0]}" ] || fail "expected one tarball, found: ${tarballs[*]}"
mkdir "$work/unpacked"
tar -xzf "${tarballs[0]}" -C "$work/unpacked"
same_lines "lumbo-timer/gong.wav
lumbo-timer/infos.txt
lumbo-timer/lumbo-sound.so
lumbo-timer/lumbo-timer" "$(tree_of "$work/unpacked")" "files in the tarball"
[ -x "$work/unpacked/lumbo-timer/lumbo-timer" ] || fail "the packed program is not executable"
cmp -s "$source_dir/infos.txt" "$work/unpacked/lumbo-timer/infos.txt" || fail "infos.txt differs from its source"
# Stripping must leave the module's entry point, which the program looks up by name.
nm -D --defined-only "$work/unpacked/lumbo-timer/lumbo-sound.so" | grep -qw lumboCreateSoundOutput ||
    fail "the packed sound module has lost its entry point"
echo "tarball: ok"
