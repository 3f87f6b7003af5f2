#!/usr/bin/env bash
# The real program under a window manager: where the character first stands, and what the window
# manager is asked to offer on the game's windows. Usage: desktop.sh PATH/TO/talvoro
# Needs the session's environment (tests/session/run.sh) with an X11 window manager (openbox,
# mutter or KWin), and the pictures and the character file beside the program.
#   - The character stands clear of the main window's frame once the window manager has placed
#     it; on a screen too small for that (at twice the scale), on none of its controls.
#   - The main window offers no maximising; the "Correct Password" box is wide enough for its
#     title, offers nothing but closing, and stands centred on the main window.
set -uo pipefail
program=${1:?usage: desktop.sh PATH/TO/talvoro}
: "${TALVORO_SESSION_DIR:?run inside tests/session/run.sh}"
work=$(mktemp -d)
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -s "$work/stderr" ] && { echo "program's stderr:" >&2; cat "$work/stderr" >&2; }
    exit 1
}
stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
# Prints "left top right bottom" (inclusive) of a window, with its frame when it has one.
rect() { # window [frame]
    local x y w h l=0 r=0 t=0 b=0
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
        /Width:/{print "w="$2} /Height:/{print "h="$2}')"
    if [ "${2:-}" = frame ]; then
        read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    fi
    echo "$((x - l)) $((y - t)) $((x + w - 1 + r)) $((y + h - 1 + b))"
}
# The program's visible windows with a title matching pattern. By its pid too: a title alone
# does not tell a window from its frame, which mutter 48 draws in a client of its own
# (mutter-x11-frames) and titles as the window it frames.
windows() { # pattern
    xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null
}
intersects() { # "l t r b" "l t r b"
    local a=($1) b=($2)
    [ "${a[0]}" -le "${b[2]}" ] && [ "${b[0]}" -le "${a[2]}" ] && [ "${a[1]}" -le "${b[3]}" ] \
        && [ "${b[1]}" -le "${a[3]}" ]
}
start() { # scale
    (cd "$work" && QT_SCALE_FACTOR=$1 exec "$program") 2>"$work/stderr" &
    pid=$!
    main= character=
    for _ in $(seq 1 200); do
        main=$(windows '^Talvoro$' | head -n1)
        character=$(windows '^Talvoro character$' | head -n1)
        [ -n "$main" ] && [ -n "$character" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its windows appeared"
        sleep 0.05
    done
    [ -n "$main" ] && [ -n "$character" ] || fail "the windows did not appear"
    # The window manager places and frames the window after it is mapped; the character follows.
    sleep 2
}

# Scale 1: there is room beside the window.
start 1
frame=$(rect "$main" frame)
standing=$(rect "$character")
intersects "$standing" "$frame" && fail "the character ($standing) covers the main window ($frame)"
actions=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in *MAXIMIZE*) fail "the main window offers maximising: $actions" ;; esac

# The "Correct Password" box, from a prize password.
read -r cx cy _ < <(rect "$main")
xdotool mousemove $((cx + 240)) $((cy + 528)) click 1 type moru
xdotool mousemove $((cx + 336)) $((cy + 528)) click 1
box=
for _ in $(seq 1 100); do
    box=$(windows '^Talvoro$' | grep -v "^$main$" | head -n1)
    [ -n "$box" ] && break
    sleep 0.05
done
[ -n "$box" ] || fail "no message box came"
sleep 0.5
read -r bl bt br bb < <(rect "$box" frame)
read -r ml mt mr mb < <(rect "$main" frame)
# openbox's title bar holds up to four buttons beside the title, each as wide as the bar is
# high: the title needs at least as much again.
read -r _ _ bar _ < <(xprop -id "$box" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
[ "$TALVORO_SESSION_DESKTOP" != openbox ] || [ $((br - bl + 1)) -ge $((8 * bar)) ] || fail "the box is $((br - bl + 1)) wide: no room for its title"
dx=$(((bl + br) - (ml + mr))) dy=$(((bt + bb) - (mt + mb)))
[ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] \
    || fail "the box ($bl $bt $br $bb) is not centred on the main window ($ml $mt $mr $mb)"
# Motif hints: functions (move, resize and close: 0x4 | 0x2 | 0x20) and no minimise or maximise
# decoration (0x20, 0x40).
read -r flags functions decorations _ < <(xprop -id "$box" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ,)
[ $((functions & 0x18)) -eq 0 ] && [ $((decorations & 0x60)) -eq 0 ] && [ $((flags & 1)) -eq 1 ] \
    || fail "the box asks for more than closing: Motif hints $flags $functions $decorations"
stop

# Twice the scale: the window is larger than the screen, and the character stands on it, on
# none of the controls: not on the title bar, not on the column of buttons and options on the
# right (from 560 pixels in, where options, buttons and boxes begin: the status labels at 552 are
# hidden, and the centred SCORE caption there shows nothing so far left), not on the row of the
# password box (from 480 pixels down).
start 2
read -r fl ft fr fb < <(rect "$main" frame)
read -r cx cy cr cb < <(rect "$main")
standing=$(rect "$character")
for control in "$fl $ft $fr $((cy - 1))" "$((cx + 2 * 560)) $cy $cr $cb" "$cx $((cy + 2 * 480)) $cr $cb"; do
    intersects "$standing" "$control" && fail "at twice the scale the character ($standing) covers controls ($control)"
done
stop
echo "PASS"
