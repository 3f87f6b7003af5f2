#!/usr/bin/env bash
# The real program on a Wayland desktop without XWayland: it starts on Qt's own Wayland
# platform, shows its window and its character, and the greeting is heard.
# Usage: wayland.sh PATH/TO/talvoro
# Needs the session's environment (tests/session/run.sh) with a Wayland compositor (weston).
set -uo pipefail
program=${1:?usage: wayland.sh PATH/TO/talvoro}
session=${TALVORO_SESSION_DIR:?run inside tests/session/run.sh}
: "${WAYLAND_DISPLAY:?needs a Wayland desktop (tests/session/start.sh --desktop weston)}"
work=$(mktemp -d)
pid=
reader=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$reader" ] && kill "$reader" 2>/dev/null
    pactl set-default-sink quiet 2>/dev/null
    [ -s "$work/stderr" ] && { echo "program's stderr:" >&2; cat "$work/stderr" >&2; }
    exit 1
}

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
    loud=$(od -An -v -td2 -w2 "$work/sound.raw" | awk '{ a = $1 < 0 ? -$1 : $1; if (a > 2000) n++ } END { print n + 0 }')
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
