#!/usr/bin/env bash
# The real program on a Wayland desktop without XWayland: it starts on Qt's own Wayland
# platform, shows its window and its character, and the greeting is heard; with the desktop
# entry it is installed with, the window names that entry as its app id.
# Usage: wayland.sh PATH/TO/talvoro [DESKTOP-ENTRY]
# Needs the session's environment (tests/session/run.sh) with a Wayland compositor (weston).
set -uo pipefail
program=${1:?usage: wayland.sh PATH/TO/talvoro [DESKTOP-ENTRY]}
entry=${2:-}
# shellcheck source=listening.sh
. "$(dirname "$0")/listening.sh"
: "${WAYLAND_DISPLAY:?needs a Wayland desktop (tests/session/start.sh --desktop weston)}"

pactl set-default-sink capture || fail "cannot switch to the capturing sink"
cat "$session/capture.fifo" >"$work/sound.raw" &
reader=$!

# No X display at all, and no platform chosen: as a Wayland session without XWayland. The
# client's side of the protocol is traced too (its lines start with a timestamp in brackets).
(cd "$work" && exec env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$program") \
    2>"$work/stderr" &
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
grep -v '^\[' "$work/stderr" | grep -qi 'error\|cannot\|could not' && fail "the program complained"
if [ -n "$entry" ]; then
    # The compositor finds the window's name and icon by its app id, the desktop entry's id.
    # libwayland writes the request as xdg_toplevel@20.set_app_id("...") up to 1.22, from 1.23
    # as xdg_toplevel#20.set_app_id("...") after the queue's name ("{Default Queue}").
    app_ids=$(sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/stderr" | sort -u)
    [ "$app_ids" = "$(basename "$entry" .desktop)" ] ||
        fail "the windows' app id is '$app_ids', not that of $(basename "$entry")"
fi

kill "$pid"
wait "$pid" 2>/dev/null
pid=
kill "$reader" 2>/dev/null
reader=
pactl set-default-sink quiet
rm -rf "$work"
echo "PASS: started on Wayland without X${entry:+ as $(basename "$entry" .desktop)}, $loud loud samples of the greeting"
