#!/usr/bin/env bash
# Stops what start.sh DIR started.
set -u
dir=${1:?usage: stop.sh DIR}
if [ -f "$dir/xdg/pulse/pid" ]; then
    kill "$(cat "$dir/xdg/pulse/pid")" 2>/dev/null
fi
if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
    rm -f "$dir/xvfb.pid"
fi
exit 0
