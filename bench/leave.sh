#!/usr/bin/env bash
# How long talvoro takes to end once the player leaves: ExiT pressed, or the window closed by
# the window manager. Runs inside a test desktop with a window manager (tests/session/start.sh
# --desktop openbox); prints one line per try: "exit MS" or "close MS", from the click (or the
# close request) to the process being gone.
# Usage: leave.sh PATH/TO/talvoro TRIES
set -uo pipefail
program=${1:?usage: leave.sh PATH/TO/talvoro TRIES}
tries=${2:-5}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

for _ in $(seq 1 "$tries"); do
    for how in exit close; do
        "$program" 2>/dev/null &
        pid=$!
        window=
        for _ in $(seq 1 200); do
            window=$(xdotool search --onlyvisible --name '^Talvoro$' 2>/dev/null | head -n1)
            [ -n "$window" ] && break
            sleep 0.05
        done
        [ -n "$window" ] || { echo "leave.sh: no window" >&2; kill "$pid"; exit 1; }
        sleep "${TALVORO_LEAVE_AFTER:-2}" # mid-greeting by default, as a player who leaves at once
        if [ "$how" = exit ]; then
            # ExiT, in the window's own coordinates.
            xdotool mousemove --window "$window" 756 520 click 1
        else
            wmctrl -c Talvoro
        fi
        start=$(now_ms)
        while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - start)) -lt 10000 ]; do
            sleep 0.002
        done
        end=$(now_ms)
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=$?
        echo "$how $((end - start)) status $status"
    done
done
