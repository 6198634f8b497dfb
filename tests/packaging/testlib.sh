# Sourced by the packaging tests: a temporary folder as HOME and XDG folders,
# removed at the end, and small checks that name what went wrong.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/lumbo-packaging.XXXXXX")
started_pids=()
cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Nothing the tools write may land in the real home or reach a real bus.
export QT_QPA_PLATFORM=offscreen
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 10 s for a file to exist.
wait_for_file() {
    local _
    for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# The files and links under a folder, relative to it, sorted, one per line.
tree_of() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }
# Its folders, likewise.
folders_of() { (cd "$1" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort); }

same_lines() { # expected actual what
    [ "$1" = "$2" ] || fail "$3 differ:
--- expected
$1
--- actual
$2"
}
