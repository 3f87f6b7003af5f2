#!/usr/bin/env bash
# Stops what start.sh DIR started.
set -u
dir=${1:?usage: stop.sh DIR}
if [ -f "$dir/xdg/pulse/pid" ]; then
    kill "$(cat "$dir/xdg/pulse/pid")" 2>/dev/null
fi
# The sound server's programs (sound.sh), newest first.
if [ -f "$dir/sound.pids" ]; then
    tac "$dir/sound.pids" | while read -r _ pid; do kill "$pid" 2>/dev/null; done
    rm -f "$dir/sound.pids"
fi
# Everything else, newest first: the sound server's clients before the server, the
# compositor before the display.
if [ -f "$dir/pids" ]; then
    tac "$dir/pids" | while read -r pid; do kill "$pid" 2>/dev/null; done
    rm -f "$dir/pids"
fi
if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
    rm -f "$dir/xvfb.pid"
fi
exit 0
