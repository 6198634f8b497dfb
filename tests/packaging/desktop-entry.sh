#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate and, launched the way a desktop
# launches it (gio launch), starts the program at its path, for plain paths and
# for paths with characters the Exec key must quote or escape.
packaging=$1
source "$(dirname "$0")/testlib.sh"

paths=(
    "$work/plain/lumbo-timer"
    "$work/Eigene Programme/lumbo-timer"
    "$work/a\$HOME \"b\" \`c\` d\\e f\\\\g h\\si;j&k ü/lumbo-timer"
)
for exe in "${paths[@]}"; do
    mkdir -p "$(dirname "$exe")"
    # A stand-in that records where it was started from and with what.
    cat >"$exe" <<'STANDIN'
#!/bin/sh
printf '%s|%s\n' "$0" "$#" >"$(dirname "$0")/started"
STANDIN
    chmod +x "$exe"
    entry="$work/entry.desktop"
    rm -f "$entry"
    cmake -DTEMPLATE="$packaging/org.example.LumboTimer.desktop.in" -DAPP_ID=org.example.LumboTimer \
          -DEXECUTABLE="$exe" -DOUTPUT="$entry" -P "$packaging/DesktopEntry.cmake"
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate for $exe: $out"
    [ -z "$out" ] || fail "desktop-file-validate complains for $exe: $out"

    gio launch "$entry" || fail "gio launch failed for $exe"
    wait_for_file "$(dirname "$exe")/started" || fail "the entry did not start $exe"
    [ "$(cat "$(dirname "$exe")/started")" = "$exe|0" ] ||
        fail "started as '$(cat "$(dirname "$exe")/started")', expected '$exe|0'"
done

# A path that no Exec key can hold is refused, not written half-escaped.
if cmake -DTEMPLATE="$packaging/org.example.LumboTimer.desktop.in" -DAPP_ID=org.example.LumboTimer \
         -DEXECUTABLE="$work/two
lines/lumbo-timer" -DOUTPUT="$work/bad.desktop" -P "$packaging/DesktopEntry.cmake" 2>/dev/null; then
    fail "a path with a line break was accepted"
fi
[ ! -e "$work/bad.desktop" ] || fail "an entry was written for a path with a line break"
echo "desktop entry: ok"
