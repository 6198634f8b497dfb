#!/usr/bin/env bash
# make install / make uninstall into a temporary data folder: exactly the
# program folder, the desktop entry and the icons land; the installed entry
# starts the installed program, which keeps options.ini in its folder;
# uninstall removes exactly what was installed and keeps options.ini unless
# PURGE=1; DESTDIR stages the files without changing the paths inside them.
source_dir=$1
build=$2
source "$(dirname "$0")/testlib.sh"

data="$work/data home \$x"          # a blank and a dollar sign on purpose
export XDG_DATA_HOME="$data"
id=org.example.LumboTimer

# Someone else's files in the same folders must survive everything below.
mkdir -p "$data/applications" "$data/icons/hicolor/48x48/apps"
echo "[Desktop Entry]" >"$data/applications/other.desktop"
echo "png" >"$data/icons/hicolor/48x48/apps/other.png"
before_files=$(tree_of "$data")
before_folders=$(folders_of "$data")

ours="applications/$id.desktop
icons/hicolor/128x128/apps/$id.png
icons/hicolor/16x16/apps/$id.png
icons/hicolor/32x32/apps/$id.png
icons/hicolor/48x48/apps/$id.png
icons/hicolor/64x64/apps/$id.png
lumbo-timer/gong.wav
lumbo-timer/infos.txt
lumbo-timer/lumbo-sound.so
lumbo-timer/lumbo-timer"

bash "$source_dir/packaging/install-user" "$build" >/dev/null
same_lines "$(printf '%s\n%s\n' "$before_files" "$ours" | LC_ALL=C sort)" "$(tree_of "$data")" "installed files"

program="$data/lumbo-timer"
[ -x "$program/lumbo-timer" ] || fail "the installed program is not executable"
cmp -s "$source_dir/actions/assets/gong.wav" "$program/gong.wav" || fail "gong.wav differs from its source"
cmp -s "$source_dir/infos.txt" "$program/infos.txt" || fail "infos.txt differs from its source"
for size in 16 32 48 64 128; do
    cmp -s "$source_dir/ui/assets/icon-$size.png" "$data/icons/hicolor/${size}x${size}/apps/$id.png" ||
        fail "the ${size}px icon differs from ui/assets/icon-$size.png"
done
out=$(desktop-file-validate "$data/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -qx "Icon=$id" "$data/applications/$id.desktop" || fail "the entry does not name the icon $id"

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

# Uninstall keeps the user's settings, and the folder that holds them.
bash "$source_dir/packaging/uninstall-user"
same_lines "$(printf '%s\nlumbo-timer/options.ini\n' "$before_files" | LC_ALL=C sort)" "$(tree_of "$data")" \
    "files left by uninstall"

# PURGE=1 removes them too; the folders are as they were before the install.
PURGE=1 bash "$source_dir/packaging/uninstall-user"
same_lines "$before_files" "$(tree_of "$data")" "files left by uninstall with PURGE=1"
same_lines "$before_folders" "$(folders_of "$data")" "folders left by uninstall with PURGE=1"

# Uninstalling again, with nothing installed, is harmless.
PURGE=1 bash "$source_dir/packaging/uninstall-user"
same_lines "$before_files" "$(tree_of "$data")" "files after a second uninstall"

# DESTDIR: everything lands under the stage, the entry still names the real place.
stage="$work/stage"
DESTDIR="$stage" bash "$source_dir/packaging/install-user" "$build" >/dev/null
same_lines "$before_files" "$(tree_of "$data")" "files in the real data folder after a staged install"
same_lines "$ours" "$(tree_of "$stage$data")" "staged files"
grep -q '^Exec=.*data home' "$stage$data/applications/$id.desktop" || fail "the staged entry names no program in the data folder"
if grep -q '^Exec=.*stage' "$stage$data/applications/$id.desktop"; then
    fail "the staged entry names the stage: $(grep '^Exec=' "$stage$data/applications/$id.desktop")"
fi
DESTDIR="$stage" bash "$source_dir/packaging/uninstall-user"
same_lines "" "$(tree_of "$stage$data")" "staged files after a staged uninstall"
echo "install and uninstall: ok"
