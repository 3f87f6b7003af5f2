#!/usr/bin/env bash
# Starts a private X display (Xvfb) and a private PulseAudio server for the tests, and writes
# the environment that reaches them into DIR/env. Stop both with stop.sh DIR.
#
# The sound server has two sinks: "capture", a pipe sink whose FIFO (DIR/capture.fifo) receives
# what is played as 16 kHz mono s16le in real time, and "quiet", a null sink that never blocks.
# "quiet" is the default; a test that listens switches to "capture" with pactl.
set -euo pipefail
dir=${1:?usage: start.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
"$(dirname "$0")/stop.sh" "$dir" 2>/dev/null || true
rm -rf "$dir/xdg" "$dir/env" "$dir/capture.fifo"
mkdir -m 700 "$dir/xdg"

# Display: let Xvfb pick a free number and tell it back.
exec 3>"$dir/display.num"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
echo $! >"$dir/xvfb.pid"
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$dir/display.num" ] && break
    sleep 0.05
done
[ -s "$dir/display.num" ] || { echo "start.sh: Xvfb did not start, see $dir/xvfb.log" >&2; exit 1; }
display=":$(head -n1 "$dir/display.num")"

# Sound: a private server on a socket of our own, no card, no session bus.
export XDG_RUNTIME_DIR="$dir/xdg" PULSE_SERVER="unix:$dir/pulse.sock"
mkfifo "$dir/capture.fifo"
pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
    --log-target="file:$dir/pulse.log" \
    --load="module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
    --load="module-pipe-sink sink_name=capture file=$dir/capture.fifo format=s16le rate=16000 channels=1 use_system_clock_for_timing=yes" \
    --load="module-null-sink sink_name=quiet"
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
done
pactl info >/dev/null 2>&1 || { echo "start.sh: PulseAudio did not start, see $dir/pulse.log" >&2; exit 1; }
pactl set-default-sink quiet

cat >"$dir/env" <<ENV
export DISPLAY=$display
export XDG_RUNTIME_DIR=$dir/xdg
export PULSE_SERVER=unix:$dir/pulse.sock
export TALVORO_SESSION_DIR=$dir
ENV
echo "start.sh: display $display, sound server $dir/pulse.sock"
