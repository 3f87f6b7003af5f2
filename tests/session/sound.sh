#!/usr/bin/env bash
# The sound server of a private desktop (start.sh DIR), started, killed or started again as a
# player's machine does it (an update, a crash, a restarted user service).
#   sound.sh start DIR pulseaudio|pipewire   start it, with the two sinks ("capture", "quiet")
#   sound.sh kill DIR                         kill the server the programs talk to, at once
#   sound.sh restart DIR                      start it again as it was, with the same default
# On PipeWire the server the programs talk to is pipewire-pulse; PipeWire and WirePlumber
# stay, as they do when a user restarts that service.
# Servers remember streams' volumes and outputs (PulseAudio's module-stream-restore,
# WirePlumber's restore-stream) in DIR/state, never in the user's own.
set -euo pipefail
cmd=${1:?usage: sound.sh start|kill|restart DIR [pulseaudio|pipewire]}
dir=${2:?usage: sound.sh start|kill|restart DIR [pulseaudio|pipewire]}
export XDG_RUNTIME_DIR="$dir/xdg" XDG_STATE_HOME="$dir/state" PULSE_STATE_PATH="$dir/state/pulse"
mkdir -p "$dir/state/pulse"
sound=${3:-$(cat "$dir/sound" 2>/dev/null || echo pulseaudio)}
echo "$sound" >"$dir/sound"

. "$(dirname "$0")/common.sh"
spawn() { # name command...
    local name=$1
    shift
    "$@" >>"$dir/$name.log" 2>&1 &
    echo "$name $!" >>"$dir/sound.pids"
}
pid_of() { sed -n "s/^$1 //p" "$dir/sound.pids" 2>/dev/null | tail -n1; }
sinks() {
    pactl load-module module-pipe-sink sink_name=capture file="$dir/capture.fifo" \
        format=s16le rate=16000 channels=1 >/dev/null
    pactl load-module module-null-sink sink_name=quiet >/dev/null
}

start_pulseaudio() { # default-sink
    export PULSE_SERVER="unix:$dir/pulse.sock"
    # Clients can connect only once the sinks are there and the default is set: the socket
    # comes last.
    cat >"$dir/pulse.pa" <<PA
load-module module-stream-restore
load-module module-pipe-sink sink_name=capture file=$dir/capture.fifo format=s16le rate=16000 channels=1 use_system_clock_for_timing=yes
load-module module-null-sink sink_name=quiet
set-default-sink $1
load-module module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1
PA
    # No display: it would start a session bus through X11 and claim the server's bus name,
    # which a test's own server then cannot have.
    env -u DISPLAY pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=yes --log-target="file:$dir/pulse.log" --file="$dir/pulse.pa"
    wait_for PulseAudio pactl info
}

start_pipewire_pulse() {
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    spawn pipewire-pulse pipewire-pulse
    wait_for pipewire-pulse pactl info
    sinks
    wait_for "the capturing sink" sh -c 'pactl list short sinks | grep -q capture'
    # Someone records all along: PipeWire then keeps the graph running, which is what
    # changes how an idle stream behaves.
    spawn recorder parecord --rate=16000 --channels=1 --latency-msec=20 \
        -d capture.monitor /dev/null
}

case "$cmd:$sound" in
start:pulseaudio)
    start_pulseaudio quiet
    ;;
restart:pulseaudio)
    start_pulseaudio "$(cat "$dir/default-sink")"
    exit 0
    ;;
start:pipewire)
    # A bus of its own: WirePlumber finds PipeWire's parts through it.
    dbus-daemon --session --fork --nopidfile --address="unix:path=$dir/bus" \
        --print-pid=3 3>>"$dir/pids"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    spawn pipewire pipewire
    wait_for PipeWire test -S "$XDG_RUNTIME_DIR/pipewire-0"
    spawn wireplumber wireplumber
    start_pipewire_pulse
    ;;
restart:pipewire)
    # PipeWire itself remembers the default output the player chose.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    start_pipewire_pulse
    exit 0
    ;;
kill:*)
    PULSE_SERVER=$(sed -n 's/^export PULSE_SERVER=//p' "$dir/env") pactl get-default-sink >"$dir/default-sink"
    ;;&
kill:pulseaudio)
    pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
    kill -KILL "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
    rm -f "$XDG_RUNTIME_DIR/pulse/pid" "$dir/pulse.sock"
    exit 0
    ;;
kill:pipewire)
    for name in recorder pipewire-pulse; do
        pid=$(pid_of "$name")
        [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
        while [ -n "$pid" ] && [ -d "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
            sleep 0.02
        done
    done
    exit 0
    ;;
*) fail "unknown command or sound server: $cmd $sound" ;;
esac
pactl set-default-sink quiet
