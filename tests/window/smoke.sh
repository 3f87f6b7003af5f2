#!/usr/bin/env bash
# End to end: runs the real program on the private display and sound server, and looks and
# listens at what it does. Usage: smoke.sh PATH/TO/talvoro
# Needs the session's environment (tests/session/run.sh) and the pictures and the character
# file beside the program. With the desktop entry it is installed with, also checks that the
# desktop can tell the window and the sound for that entry's.
set -uo pipefail
program=${1:?usage: smoke.sh PATH/TO/talvoro [DESKTOP-ENTRY]}
entry=${2:-}
# shellcheck source=listening.sh
. "$(dirname "$0")/listening.sh"
pixel() { # x y: "r g b" of the screenshot at that point
    /usr/bin/convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
is_black() { # x y
    local r g b
    read -r r g b < <(pixel "$1" "$2")
    [ "$r" -lt 16 ] && [ "$g" -lt 16 ] && [ "$b" -lt 16 ]
}

# Listen from the start: the greeting is queued before the window first shows. The pipe sink
# blocks once nobody reads it, so the reader runs until the program has ended.
pactl set-default-sink capture || fail "cannot switch to the capturing sink"
cat "$session/capture.fifo" >"$work/sound.raw" &
reader=$!

# Started from another directory: the program reads its files from its own.
(cd "$work" && exec "$program") 2>"$work/stderr" &
pid=$!

window=
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name '^Talvoro$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.05
done
[ -n "$window" ] || fail "no window titled Talvoro appeared"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "794x575" ] || fail "the window is $geometry, not 794x575"
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y

# Give the greeting time to sound, then look.
sleep 3

if [ -n "$entry" ]; then
    # A desktop finds an X11 window's entry by its class, and a sound's by its application id.
    wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ "$wm_class" = "$entry_class" ] ||
        fail "the window's class is '$wm_class'; $(basename "$entry") looks for '$entry_class'"
    app_ids=$(pactl list sink-inputs | sed -n 's/^\s*application.id = "\(.*\)"/\1/p' | sort -u)
    [ "$app_ids" = "$(basename "$entry" .desktop)" ] ||
        fail "the sound's application id is '$app_ids', not that of $(basename "$entry")"
fi
/usr/bin/import -window root "$work/shot.png" || fail "no screenshot"

# The ten cover pieces: a point near the top-left corner of each (away from its number) is
# black. Places are inside the picture box's 2-pixel border, which sits at 24,16 in the window.
for spot in 2,2 418,2 418,362 2,362 418,66 106,2 2,66 106,362 330,66 106,66; do
    x=$((left + 26 + ${spot%,*} + 3)) y=$((top + 18 + ${spot#*,} + 3))
    is_black "$x" "$y" || fail "cover piece at $spot is not black: $(pixel "$x" "$y")"
done
# Elsewhere the window shows the background picture, drawn from its top-left corner.
for spot in 6,6 400,6 6,560 560,275; do
    x=${spot%,*} y=${spot#*,}
    read -r r g b < <(pixel $((left + x)) $((top + y)))
    read -r R G B < <(/usr/bin/convert "$(dirname "$program")/back.jpg" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info:)
    for d in $((r - R)) $((g - G)) $((b - B)); do
        [ "${d#-}" -le 24 ] || fail "at $spot the window shows $r,$g,$b where back.jpg has $R,$G,$B"
    done
done

# The greeting is heard: 16 kHz mono 16-bit samples, some of them well above silence.
loud=$(loud_samples)
[ "$loud" -gt 1600 ] || fail "no greeting heard ($loud loud samples in $(stat -c %s "$work/sound.raw") bytes)"

# ExiT ends the program at once, speech or no speech; a few seconds is only a guard.
xdotool mousemove --window "$window" 756 520 click 1
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the program is still running after ExiT"
wait "$pid"
status=$?
pid=
kill "$reader" 2>/dev/null
reader=
pactl set-default-sink quiet
[ "$status" -eq 0 ] || fail "exit status $status"
rm -rf "$work"
echo "PASS: window 794x575${entry:+ of $(basename "$entry")}, ten covers over the background, $loud loud samples, ExiT ended it"
