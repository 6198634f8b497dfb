#!/usr/bin/env bash
# make install / make uninstall into a temporary prefix: exactly the program
# folder (stripped), the link, the desktop entry, the icons, the metainfo and
# the manual page land; the installed entry starts the installed program, which
# keeps options.ini in its folder; uninstall removes exactly what was installed
# and keeps options.ini unless PURGE=1, which also removes the temporary copies
# a killed save left; DESTDIR stages the files without changing the paths
# inside them. Neither needs root nor installs a package.
source_dir=$1
build=$2
source "$(dirname "$0")/testlib.sh"
unset MAKEFLAGS MFLAGS MAKELEVEL # ctest may run under make test

prefix="$work/pre fix \$x"          # a blank and a dollar sign on purpose
export PREFIX="$prefix"
data="$prefix/share"
id=org.example.LumboTimer
# Neither looks for packages nor installs any: these tools note each call.
mkdir -p "$work/no-packages"
for tool in sudo apt-get dpkg-query; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 99\n' "$tool" "$work/package-tools-called" >"$work/no-packages/$tool"
    chmod +x "$work/no-packages/$tool"
done
export PATH="$work/no-packages:$PATH"

# Someone else's files in the same folders must survive everything below.
mkdir -p "$data/applications" "$data/icons/hicolor/48x48/apps"
echo "[Desktop Entry]" >"$data/applications/other.desktop"
echo "png" >"$data/icons/hicolor/48x48/apps/other.png"
before_files=$(tree_of "$prefix")
before_folders=$(folders_of "$prefix")

ours="bin/lumbo-timer
lib/lumbo-timer/gong.wav
lib/lumbo-timer/infos.txt
lib/lumbo-timer/lumbo-sound.so
lib/lumbo-timer/lumbo-timer
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/man/man1/lumbo-timer.1
share/metainfo/$id.metainfo.xml"

make -C "$source_dir" install BUILD="$build" >/dev/null
same_lines "$(printf '%s\n%s\n' "$before_files" "$ours" | LC_ALL=C sort)" "$(tree_of "$prefix")" "installed files"

program="$prefix/lib/lumbo-timer"
[ -x "$program/lumbo-timer" ] || fail "the installed program is not executable"
[ "$(readlink "$prefix/bin/lumbo-timer")" = ../lib/lumbo-timer/lumbo-timer ] ||
    fail "bin/lumbo-timer is not the relative link to the program: $(readlink "$prefix/bin/lumbo-timer")"
for file in lumbo-timer lumbo-sound.so; do
    if readelf -S "$program/$file" | grep -q '\.debug_info'; then
        fail "the installed $file is not stripped"
    fi
done
nm -D --defined-only "$program/lumbo-sound.so" | grep -qw lumboCreateSoundOutput ||
    fail "the installed sound module has lost its entry point"
out=$(appstreamcli validate --no-net "$data/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
cmp -s "$source_dir/actions/assets/gong.wav" "$program/gong.wav" || fail "gong.wav differs from its source"
cmp -s "$source_dir/infos.txt" "$program/infos.txt" || fail "infos.txt differs from its source"
for size in 16 32 48 64 128; do
    cmp -s "$source_dir/ui/assets/icon-$size.png" "$data/icons/hicolor/${size}x${size}/apps/$id.png" ||
        fail "the ${size}px icon differs from ui/assets/icon-$size.png"
done
out=$(desktop-file-validate "$data/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -qx "Icon=$id" "$data/applications/$id.desktop" || fail "the entry does not name the icon $id"
grep -qx "StartupWMClass=Lumbo Timer" "$data/applications/$id.desktop" ||
    fail "the entry names no StartupWMClass matching the window class"

# The installed entry starts the installed program, which writes its options
# beside itself at its first start.
gio launch "$data/applications/$id.desktop" || fail "gio launch failed"
wait_for_file "$program/options.ini" || fail "the program started from the entry wrote no options.ini in its folder"
for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/exe" 2>/dev/null)" = "$program/lumbo-timer" ]; then
        started_pids+=("${proc#/proc/}")
    fi
done
[ ${#started_pids[@]} -eq 1 ] || fail "expected one running installed program, found ${#started_pids[@]}"
grep -q "^SoundFile=$program/gong.wav" "$program/options.ini" ||
    fail "the default sound is not the installed gong.wav: $(grep SoundFile "$program/options.ini")"
kill "${started_pids[0]}"
for _ in $(seq 50); do [ -d "/proc/${started_pids[0]}" ] || break; sleep 0.1; done
started_pids=()

# A save killed half-way leaves its temporary copy beside the file.
echo "[Options]" >"$program/.options.ini.tmp-k1ll3d"

# Uninstall keeps the user's settings, and the folder that holds them.
make -C "$source_dir" uninstall >/dev/null
same_lines "$(printf '%s\nlib/lumbo-timer/.options.ini.tmp-k1ll3d\nlib/lumbo-timer/options.ini\n' "$before_files" | LC_ALL=C sort)" \
    "$(tree_of "$prefix")" "files left by uninstall"

# PURGE=1 removes them too; the folders are as they were before the install.
make -C "$source_dir" uninstall PURGE=1 >/dev/null
same_lines "$before_files" "$(tree_of "$prefix")" "files left by uninstall with PURGE=1"
same_lines "$before_folders" "$(folders_of "$prefix")" "folders left by uninstall with PURGE=1"

# Uninstalling again, with nothing installed, is harmless.
make -C "$source_dir" uninstall PURGE=1 >/dev/null
same_lines "$before_files" "$(tree_of "$prefix")" "files after a second uninstall"

# DESTDIR: everything lands under the stage, the entry still names the real place.
stage="$work/stage"
make -C "$source_dir" install BUILD="$build" DESTDIR="$stage" >/dev/null
same_lines "$before_files" "$(tree_of "$prefix")" "files in the real prefix after a staged install"
same_lines "$ours" "$(tree_of "$stage$prefix")" "staged files"
grep -q '^Exec=.*pre fix.*/bin/lumbo-timer' "$stage$data/applications/$id.desktop" || fail "the staged entry names no program in the prefix"
if grep -q '^Exec=.*stage' "$stage$data/applications/$id.desktop"; then
    fail "the staged entry names the stage: $(grep '^Exec=' "$stage$data/applications/$id.desktop")"
fi
make -C "$source_dir" uninstall DESTDIR="$stage" >/dev/null
same_lines "" "$(tree_of "$stage$prefix")" "staged files after a staged uninstall"
[ ! -e "$work/package-tools-called" ] ||
    fail "install or uninstall looked for packages: $(cat "$work/package-tools-called")"
echo "install and uninstall: ok"
