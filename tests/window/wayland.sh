#!/usr/bin/env bash
# The real program on a Wayland desktop without XWayland: it starts on Qt's own Wayland
# platform, shows its window and its character, and the greeting is heard.
# Usage: wayland.sh PATH/TO/talvoro
# Needs the session's environment (tests/session/run.sh) with a Wayland compositor (weston).
set -uo pipefail
program=${1:?usage: wayland.sh PATH/TO/talvoro}
# shellcheck source=listening.sh
. "$(dirname "$0")/listening.sh"
: "${WAYLAND_DISPLAY:?needs a Wayland desktop (tests/session/start.sh --desktop weston)}"

pactl set-default-sink capture || fail "cannot switch to the capturing sink"
cat "$session/capture.fifo" >"$work/sound.raw" &
reader=$!

# No X display at all, and no platform chosen: as a Wayland session without XWayland.
(cd "$work" && exec env -u DISPLAY -u QT_QPA_PLATFORM "$program") 2>"$work/stderr" &
pid=$!

# The greeting is heard while the program runs on.
loud=0
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended (status $(wait "$pid"; echo $?))"
    loud=$(loud_samples)
    [ "$loud" -gt 1600 ] && break
    sleep 0.1
done
[ "$loud" -gt 1600 ] || fail "no greeting heard ($loud loud samples)"
grep -q 'libqwayland' "/proc/$pid/maps" || fail "not running on Qt's Wayland platform"
grep -qi 'error\|cannot\|could not' "$work/stderr" && fail "the program complained"

kill "$pid"
wait "$pid" 2>/dev/null
pid=
kill "$reader" 2>/dev/null
reader=
pactl set-default-sink quiet
rm -rf "$work"
echo "PASS: started on Wayland without X, $loud loud samples of the greeting"
