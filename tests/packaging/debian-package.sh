#!/usr/bin/env bash
# The Debian package of `make deb`: built as Debian builds its packages, clean
# for lintian, with the runtime packages no library pulls in, the layout under
# /usr and valid desktop entry and metainfo. Unpacked into a temporary root and
# started there through /usr/bin/lumbo-timer as an unprivileged user (the
# program folder is not theirs to write), the program keeps its settings in
# $XDG_CONFIG_HOME/lumbo-timer/options.ini, shows no error box, and an
# options.ini beside the executable gives the starting values.
source_dir=$1
# The compiler cache of the user who runs the tests, before HOME goes temporary.
if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
fi
source "$(dirname "$0")/testlib.sh"
unset MAKEFLAGS MFLAGS MAKELEVEL # ctest may run under make test
id=org.example.LumboTimer

# The package holds no tests; two jobs, as on the machines that run make test.
DEB_BUILD_OPTIONS="parallel=2 nocheck" bash "$source_dir/packaging/build-deb" "$work/out" >/dev/null
debs=("$work"/out/lumbo-timer_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

out=$(lintian --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian: $out"
if grep -E '^[EW]:' <<<"$out"; then fail "lintian reports errors or warnings"; fi
# Every override, if there is any, says why in a comment above it.
overrides="$source_dir/debian/lumbo-timer.lintian-overrides"
if [ -f "$overrides" ]; then
    awk '!/^#/ && NF && prev !~ /^#/ { bad = 1; print "override without a reason: " $0 } { prev = $0 } END { exit bad }' \
        "$overrides" || fail "an override has no reason"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for pkg in gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav \
    xdg-utils fonts-liberation2 fonts-dejavu-core qt6-wayland qt6-translations-l10n libqt6widgets6; do
    grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
# The maker is the build settings' neutral placeholder.
author=$(sed -n 's/^set(LUMBO_AUTHOR_NAME *"\([^"]*\)".*/\1/p' "$source_dir/CMakeLists.txt")
email=$(sed -n 's/^set(LUMBO_MAKER_EMAIL *"\([^"]*\)".*/\1/p' "$source_dir/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$author <$email>" ] ||
    fail "Maintainer '$(dpkg-deb -f "$deb" Maintainer)' is not '$author <$email>'"
grep -q "^Copyright: .* $author <$email>$" "$source_dir/debian/copyright" || fail "debian/copyright names another maker"

root="$work/root"
dpkg-deb -x "$deb" "$root"
same_lines "usr/bin/lumbo-timer
usr/lib/lumbo-timer/gong.wav
usr/lib/lumbo-timer/infos.txt
usr/lib/lumbo-timer/lumbo-sound.so
usr/lib/lumbo-timer/lumbo-timer
usr/share/applications/$id.desktop
usr/share/doc/lumbo-timer/changelog.gz
usr/share/doc/lumbo-timer/copyright
usr/share/icons/hicolor/128x128/apps/$id.png
usr/share/icons/hicolor/16x16/apps/$id.png
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/64x64/apps/$id.png
usr/share/man/man1/lumbo-timer.1.gz
usr/share/metainfo/$id.metainfo.xml" "$(tree_of "$root")" "files in the package"
[ "$(readlink "$root/usr/bin/lumbo-timer")" = ../lib/lumbo-timer/lumbo-timer ] ||
    fail "/usr/bin/lumbo-timer is not the relative link: $(readlink "$root/usr/bin/lumbo-timer")"
out=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) && [ -z "$out" ] ||
    fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
grep -qx 'Exec=/usr/bin/lumbo-timer' "$root/usr/share/applications/$id.desktop" ||
    fail "the entry does not start /usr/bin/lumbo-timer: $(grep '^Exec=' "$root/usr/share/applications/$id.desktop")"

# --- The unpacked program, run as a user who cannot write its folder ---
program="$root/usr/lib/lumbo-timer"
preset="[Options]
Minuten=7
Text=Vom Administrator voreingestellt
"
printf '%s' "$preset" >"$program/options.ini.preset"
chmod 0555 "$program"
chmod 0755 "$work" "$root"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is needed to run the program as an unprivileged user"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
user_dir() { # a folder of the unprivileged user
    mkdir -p "$1"
    [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$1"
    chmod 0700 "$1"
}

# A private X server that any local user may use (no cookie to hand over).
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
started_pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# Starts the program as the user with a fresh settings folder and waits for
# its main window; sets pid and window.
start_program() { # name
    local home="$work/$1"
    user_dir "$home"
    user_dir "$home/runtime"
    config="$home/config"
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$home/runtime" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" QT_QPA_PLATFORM=xcb \
        "${as_user[@]}" "$root/usr/bin/lumbo-timer" >"$home/output" 2>&1 &
    pid=$!
    started_pids+=("$pid")
    window=""
    for _ in $(seq 200); do
        window=$(xdotool search --all --pid "$pid" --name '^qd7 - Timer' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$home/output")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no main window appeared"
}

no_error_box() {
    if xdotool search --all --pid "$pid" --name '^Lumbo Timer$' >/dev/null 2>&1; then
        fail "an error box appeared: $(xdotool search --all --pid "$pid" --name '^Lumbo Timer$' getwindowname)"
    fi
}

stop_program() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# 1. No preset: the first save makes the folder and the file.
start_program plain
wait_for_file "$config/lumbo-timer/options.ini" || fail "no options.ini in \$XDG_CONFIG_HOME/lumbo-timer/"
grep -q "^SoundFile=$program/gong.wav" "$config/lumbo-timer/options.ini" ||
    fail "the default sound is not the package's gong.wav: $(grep SoundFile "$config/lumbo-timer/options.ini")"
grep -q '^isSound=1' "$config/lumbo-timer/options.ini" || fail "the sound is not ticked at first"
# A change typed by the user: the first control, the sound check box, is unticked.
xdotool windowfocus --sync "$window" key space
for _ in $(seq 100); do grep -q '^isSound=0' "$config/lumbo-timer/options.ini" && break; sleep 0.1; done
grep -q '^isSound=0' "$config/lumbo-timer/options.ini" || fail "the change did not land in the user's options.ini"
no_error_box
[ ! -e "$program/options.ini" ] || fail "the program wrote into its own folder"
# The window's class is the one the desktop entry names.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\(.*\)"$/\1/p')
grep -qx "StartupWMClass=$class" "$root/usr/share/applications/$id.desktop" ||
    fail "the window class '$class' is not the entry's StartupWMClass"
stop_program

# 2. An administrator's preset beside the executable gives the starting values.
chmod 0755 "$program"
mv "$program/options.ini.preset" "$program/options.ini"
chmod 0644 "$program/options.ini"
chmod 0555 "$program"
start_program preset
wait_for_file "$config/lumbo-timer/options.ini" || fail "no options.ini in \$XDG_CONFIG_HOME/lumbo-timer/ with a preset"
grep -q '^Minuten=7' "$config/lumbo-timer/options.ini" || fail "the preset's minutes did not become the user's"
grep -q '^Text=Vom Administrator voreingestellt' "$config/lumbo-timer/options.ini" ||
    fail "the preset's text did not become the user's"
no_error_box
[ "$(cat "$program/options.ini")" = "$(printf '%s' "$preset")" ] || fail "the preset was changed"
stop_program
chmod 0755 "$program" # so that the temporary folder can be removed
echo "debian package: ok"
