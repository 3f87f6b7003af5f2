#!/usr/bin/env bash
# Builds and runs the voice benchmark: synthesis of every game line, the delay to the first
# sound, and answer plus next number from Enter to the last sample, on a clock and through a
# private sound server whose capturing sink plays in real time.
# Usage: bench/run-voice.sh [benchmark options...]   (TALVORO_BENCH_RATE=1.2 tries another rate)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset bench -S "$root" >/dev/null
cmake --build "$root/build/bench" --target bench_voice
session=$(mktemp -d)
"$root/tests/session/start.sh" "$session" >/dev/null
reader=
cleanup() {
    [ -n "$reader" ] && kill "$reader" 2>/dev/null
    "$root/tests/session/stop.sh" "$session"
    rm -rf "$session"
}
trap cleanup EXIT
# shellcheck disable=SC1091
. "$session/env"
cat "$session/capture.fifo" >/dev/null &
reader=$!
pactl set-default-sink capture
"$root/build/bench/bin/bench_voice" --benchmark_counters_tabular=true "$@"
