# shellcheck shell=bash
# Sourced by scripts/with-test-services and scripts/with-sound-server: the one
# way to start each sound server that the tests play into. Both get a pipe sink
# "lumbo_test_sink" that writes what it plays, raw, into a FIFO the tests read.
#
#   sound_server_start KIND DIR LOGS   KIND: pulseaudio or pipewire
#   sound_server_stop
#
# sound_server_start keeps everything in the existing folder DIR and logs into
# the folder LOGS (pulse.log; or pipewire.log, wireplumber.log and
# pipewire-pulse.log). Once the sink is the default one, it exports
# PULSE_SERVER, PULSE_SINK, LUMBO_TEST_SINK_FIFO, LUMBO_TEST_SINK_FORMAT
# ("s16le:44100:2") and LUMBO_TEST_SOUND_SERVER (KIND). It returns 2 when KIND
# is not installed and 1 when it did not start, having said why on stderr.
# sound_server_stop ends what it started, whatever the outcome.

sound_server_pids=()
# How the servers are started: nothing of the user's (no session bus, no
# display), and a test's preloaded library stays the test's.
sound_server_env=()

sound_server_stop() {
    local i pid
    # Last started first: wireplumber and pipewire-pulse are pipewire's clients.
    for ((i = ${#sound_server_pids[@]} - 1; i >= 0; i--)); do
        pid=${sound_server_pids[i]}
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    sound_server_pids=()
}

sound_server_now_ms() {
    local now=${EPOCHREALTIME//[!0-9]/} # microseconds, whatever the locale's decimal sign
    echo $((now / 1000))
}

# Waits up to SECONDS for COMMAND to succeed, as long as PID lives; otherwise
# says that WHAT did not start and shows the end of its LOG.
sound_server_wait() { # seconds what log pid command...
    local deadline=$(($(sound_server_now_ms) + $1 * 1000)) what=$2 log=$3 pid=$4
    shift 4
    until "$@" >/dev/null 2>&1; do
        if { [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; } || (($(sound_server_now_ms) > deadline)); then
            echo "${0##*/}: $what did not start; see $log" >&2
            tail -n 20 "$log" >&2 2>/dev/null || true
            return 1
        fi
        sleep 0.05
    done
}

sound_server_start() { # kind dir logs
    local kind=$1 dir=$2 logs=$3 program
    local -A needs=([pulseaudio]="pulseaudio" [pipewire]="pipewire wireplumber pipewire-pulse pactl")
    [ -n "${needs[$kind]:-}" ] || { echo "${0##*/}: no sound server '$kind' (pulseaudio or pipewire)" >&2; return 1; }
    for program in ${needs[$kind]}; do
        command -v "$program" >/dev/null || {
            echo "${0##*/}: $program is not installed; the sound tests against $kind will be skipped" >&2
            return 2
        }
    done
    mkdir -p "$dir/runtime" "$dir/home" "$dir/state"
    chmod 700 "$dir/runtime"
    # The servers run as root here: keep everything they and their clients
    # write in our folder.
    export XDG_RUNTIME_DIR="$dir/runtime"
    export PULSE_RUNTIME_PATH="$dir/runtime/pulse"
    export PULSE_STATE_PATH="$dir/state"
    export PULSE_CONFIG_PATH="$dir/state"
    sound_server_env=(env -u LD_PRELOAD -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER
        HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
        XDG_DATA_HOME="$dir/home/data" XDG_CACHE_HOME="$dir/home/cache"
        DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus")
    "sound_server_start_$kind" "$dir" "$logs" "$dir/sink.fifo" || return 1
    export PULSE_SINK=lumbo_test_sink
    export LUMBO_TEST_SINK_FIFO="$dir/sink.fifo"
    export LUMBO_TEST_SINK_FORMAT="s16le:44100:2"
    export LUMBO_TEST_SOUND_SERVER="$kind"
}

sound_server_start_pulseaudio() { # dir logs fifo
    local dir=$1 logs=$2 fifo=$3 socket="$1/runtime/pulse-native"
    cat >"$dir/default.pa" <<EOF
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-pipe-sink sink_name=lumbo_test_sink file=$fifo format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes
set-default-sink lumbo_test_sink
EOF
    "${sound_server_env[@]}" pulseaudio -D -n --exit-idle-time=-1 --system=false \
        --disallow-exit --use-pid-file=yes --log-target=file:"$logs/pulse.log" \
        -F "$dir/default.pa" >/dev/null 2>&1 || {
        echo "${0##*/}: pulseaudio did not start; see $logs/pulse.log" >&2
        tail -n 20 "$logs/pulse.log" >&2 2>/dev/null || true
        return 1
    }
    # -D returns once the daemon is ready and has written its pid.
    local pid
    pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    sound_server_pids+=("$pid")
    sound_server_wait 10 pulseaudio "$logs/pulse.log" "$pid" test -S "$socket" -a -p "$fifo" || return 1
    export PULSE_SERVER="unix:$socket"
}

# PipeWire as a Debian 12 desktop runs it: pipewire and pipewire-pulse with
# their own configuration, wireplumber linking the streams (pipewire-pulse
# alone plays into nothing). None of them is given a D-Bus: wireplumber needs
# one only for its device monitors (ALSA's device reservation, Bluetooth,
# cameras), which are switched off since the tests must not take the
# machine's sound cards; pipewire's portal module and pipewire-pulse log that
# they found no session bus and go on without.
sound_server_start_pipewire() { # dir logs fifo
    local dir=$1 logs=$2 fifo=$3
    local monitors="$dir/config/wireplumber"
    mkdir -p "$monitors/main.lua.d" "$monitors/bluetooth.lua.d"
    # Read after the 50-*-config.lua files, before 90-enable-all.lua acts on them.
    printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
        'libcamera_monitor.enabled = false' 'default_access.properties["enable-flatpak-portal"] = false' \
        >"$monitors/main.lua.d/60-lumbo-tests.lua"
    echo 'bluez_monitor.enabled = false' >"$monitors/bluetooth.lua.d/60-lumbo-tests.lua"

    export PIPEWIRE_RUNTIME_DIR="$dir/runtime"
    unset PIPEWIRE_REMOTE
    local pid
    "${sound_server_env[@]}" pipewire </dev/null >"$logs/pipewire.log" 2>&1 &
    pid=$!
    sound_server_pids+=("$pid")
    sound_server_wait 10 pipewire "$logs/pipewire.log" "$pid" test -S "$dir/runtime/pipewire-0" || return 1

    "${sound_server_env[@]}" wireplumber </dev/null >"$logs/wireplumber.log" 2>&1 &
    local wireplumber=$!
    sound_server_pids+=("$wireplumber")
    "${sound_server_env[@]}" pipewire-pulse </dev/null >"$logs/pipewire-pulse.log" 2>&1 &
    pid=$!
    sound_server_pids+=("$pid")
    export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
    sound_server_wait 10 pipewire-pulse "$logs/pipewire-pulse.log" "$pid" timeout 5 pactl info || return 1

    if ! timeout 5 pactl load-module module-pipe-sink file="$fifo" format=s16le rate=44100 channels=2 \
        sink_name=lumbo_test_sink >/dev/null || ! [ -p "$fifo" ]; then
        echo "${0##*/}: pipewire-pulse did not make the pipe sink; see $logs/pipewire-pulse.log" >&2
        return 1
    fi
    # The default sink is wireplumber's to keep ("Not supported" until it
    # runs); once it names ours, it links the streams to it.
    sound_server_wait 10 wireplumber "$logs/wireplumber.log" "$wireplumber" sound_server_make_sink_default || return 1
}

sound_server_make_sink_default() {
    timeout 5 pactl set-default-sink lumbo_test_sink && [ "$(timeout 5 pactl get-default-sink)" = lumbo_test_sink ]
}
