#!/usr/bin/env bash
# Starts a private desktop for the tests and writes the environment that reaches them into
# DIR/env. Stop everything with stop.sh DIR.
#   start.sh DIR [--sound pulseaudio|pipewire] [--screen WxH]
#            [--desktop bare|openbox|weston|mutter-x11|mutter-wayland|kwin-x11|kwin-wayland]
#
# Display: Xvfb, bare (nothing moves or decorates a window) or with a desktop on it:
#   openbox   the openbox window manager and the picom compositor with the rules of picom's
#             sample configuration (shadows, fading, translucent tool tips, menus and
#             unfocused windows), as many X11 desktops are;
#   mutter-x11      GNOME's mutter as the X11 window manager and compositor;
#   mutter-wayland  mutter as a Wayland compositor nested in Xvfb, with XWayland, as GNOME runs
#                   on most Debian desktops (GNOME's and KDE's compositors run on a session bus
#                   and with a home of their own, DIR/desktop-bus and DIR/home);
#   kwin-x11        KDE's KWin as the X11 window manager and compositor (OpenGL on llvmpipe);
#   kwin-wayland    KWin as a Wayland compositor nested in Xvfb, with XWayland. Debian gives
#                   its binary a file capability that a container may refuse to execute: then
#                   the desktop is not started, and its tests (through run.sh) are skipped,
#                   saying why;
#   weston    the Weston compositor nested in Xvfb with XWayland: the tests' programs are X11
#             clients of XWayland, as on a GNOME or KDE Wayland session.
# Sound, on a socket of our own, no card (sound.sh starts it, and kills and restarts it for
# tests):
#   pulseaudio  a PulseAudio server;
#   pipewire    PipeWire with WirePlumber and its PulseAudio service, on a session bus of its
#               own, with a client recording the default output's monitor all along (as a
#               voice call or dictation program does).
# Either way there are two sinks: "capture", a pipe sink whose FIFO (DIR/capture.fifo) receives
# what is played as 16 kHz mono s16le in real time, and "quiet", a null sink that never blocks.
# "quiet" is the default; a test that listens switches to "capture" with pactl.
set -euo pipefail
dir=${1:?usage: start.sh DIR [--sound pulseaudio|pipewire] [--desktop NAME] [--screen WxH]}
shift
sound=pulseaudio
desktop=bare
screen=1280x1024
while [ $# -gt 0 ]; do
    case "$1" in
    --sound) sound=$2; shift 2 ;;
    --desktop) desktop=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    *) echo "start.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/stop.sh" "$dir" 2>/dev/null || true
rm -rf "$dir/xdg" "$dir/state" "$dir/env" "$dir/capture.fifo" "$dir/pids"
mkdir -m 700 "$dir/xdg"
export XDG_RUNTIME_DIR="$dir/xdg"
rm -rf "$dir/env.desktop" "$dir/home"

. "$(dirname "$0")/common.sh"
# Runs a program in the background, noting its pid for stop.sh.
spawn() { # name command...
    local name=$1
    shift
    "$@" >"$dir/$name.log" 2>&1 &
    echo $! >>"$dir/pids"
}

# The desktop's own session bus and home, for GNOME's and KDE's compositors.
desktop_bus() {
    mkdir -p "$dir/home/.config"
    dbus-daemon --session --fork --nopidfile --address="unix:path=$dir/desktop-bus" \
        --print-pid=3 3>>"$dir/pids"
    desktop_env=(env "HOME=$dir/home" "XDG_CONFIG_HOME=$dir/home/.config"
        "DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/desktop-bus")
}
# Waits for a nested compositor's command to write the environment its clients get, and takes
# XWayland's display from it; the composited screen is seen on Xvfb's display.
take_nested_display() { # what
    wait_for "$1" test -s "$dir/nested.env"
    # shellcheck disable=SC1091
    . "$dir/nested.env"
    [ -n "${NESTED_DISPLAY:-}" ] || fail "$1 started no XWayland (see $dir/$1.log)"
    {
        echo "export TALVORO_SESSION_HOST_DISPLAY=$display"
        echo "export WAYLAND_DISPLAY=$NESTED_WAYLAND_DISPLAY"
        [ -n "${NESTED_XAUTHORITY:-}" ] && echo "export XAUTHORITY=$NESTED_XAUTHORITY"
    } >"$dir/env.desktop"
    display=$NESTED_DISPLAY
    export DISPLAY=$display
    [ -n "${NESTED_XAUTHORITY:-}" ] && export XAUTHORITY=$NESTED_XAUTHORITY
    wait_for XWayland xdpyinfo
}
# The command a nested compositor runs: it notes the environment its clients get, and stays.
cat >"$dir/nested.sh" <<SCRIPT
echo "NESTED_DISPLAY=\$DISPLAY NESTED_WAYLAND_DISPLAY=\$WAYLAND_DISPLAY NESTED_XAUTHORITY=\${XAUTHORITY:-}" \
    >"$dir/nested.env.new"
echo \$\$ >>"$dir/pids"
mv "$dir/nested.env.new" "$dir/nested.env"
exec sleep infinity
SCRIPT
rm -f "$dir/nested.env"

# Display: let Xvfb pick a free number and tell it back. -noreset: on a bare display each test's
# program is the last client when it quits, and a server that resets then refuses the next
# test's program for that moment ("could not connect to display").
exec 3>"$dir/display.num"
Xvfb -displayfd 3 -noreset -screen 0 "${screen}x24" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
echo $! >"$dir/xvfb.pid"
exec 3>&-
wait_for Xvfb test -s "$dir/display.num"
display=":$(head -n1 "$dir/display.num")"
export DISPLAY=$display

case "$desktop" in
bare) ;;
openbox)
    spawn openbox openbox --sm-disable
    wait_for openbox sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    # Shadows on every window, as picom's own -c does, and the sample configuration's rules by
    # window type; the character window must opt out of all of them. In step with the display,
    # as the sample configuration has it: without, picom 12's xrender backend paints straight
    # onto the screen, and on Xvfb a window mapped after it started stays black there.
    cat >"$dir/picom.conf" <<'CONF'
vsync = true;
shadow = true;
fading = true;
inactive-opacity = 0.8;
mark-wmwin-focused = true;
mark-ovredir-focused = true;
wintypes:
{
  tooltip = { fade = true; shadow = true; opacity = 0.75; focus = true; full-shadow = false; };
  popup_menu = { opacity = 0.8; };
  dropdown_menu = { opacity = 0.8; };
};
CONF
    spawn picom picom --backend xrender --config "$dir/picom.conf"
    wait_for picom sh -c 'xwininfo -root -children | grep -q "\"picom\""'
    ;;
weston)
    # Weston draws into one Xvfb window; Xwayland inside it is the display the tests use.
    mkdir -p "$dir/weston"
    spawn weston weston --backend=x11-backend.so --xwayland --width="${screen%x*}" \
        --height="${screen#*x}" --socket=wayland-talvoro --idle-time=0
    wait_for weston test -S "$XDG_RUNTIME_DIR/wayland-talvoro"
    # Xwayland starts lazily, on the first X client: find the display it listens on.
    for _ in $(seq 1 200); do
        xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/weston.log" | tail -n1)
        [ -n "$xdisplay" ] && break
        sleep 0.05
    done
    [ -n "$xdisplay" ] || fail "Weston started no XWayland (see $dir/weston.log)"
    # What Weston composites is seen on Xvfb's display, not on XWayland's: screenshots go there.
    echo "export TALVORO_SESSION_HOST_DISPLAY=$display" >"$dir/env.desktop"
    display=$xdisplay
    export DISPLAY=$display
    wait_for XWayland xdpyinfo
    echo "export WAYLAND_DISPLAY=wayland-talvoro" >>"$dir/env.desktop"
    ;;
mutter-x11)
    desktop_bus
    spawn mutter "${desktop_env[@]}" MUTTER_DEBUG_DISABLE_ANIMATIONS=1 \
        mutter --x11 --replace --sm-disable
    wait_for mutter "${desktop_env[@]}" gdbus wait --session --timeout 1 \
        org.gnome.Mutter.IdleMonitor
    ;;
mutter-wayland)
    desktop_bus
    spawn mutter "${desktop_env[@]}" MUTTER_DEBUG_DISABLE_ANIMATIONS=1 \
        "MUTTER_DEBUG_DUMMY_MODE_SPECS=$screen" \
        mutter --wayland --nested --sm-disable --wayland-display wayland-talvoro \
        -- sh "$dir/nested.sh"
    take_nested_display mutter
    ;;
kwin-x11)
    desktop_bus
    spawn kwin "${desktop_env[@]}" QT_QPA_PLATFORM=xcb KWIN_COMPOSE=O2 kwin_x11 --replace
    wait_for "KWin's compositing" sh -c '"$@" | grep -q true' _ "${desktop_env[@]}" \
        gdbus call --session --dest org.kde.KWin --object-path /Compositor \
        --method org.freedesktop.DBus.Properties.Get org.kde.kwin.Compositing active
    ;;
kwin-wayland)
    # Debian's kwin_wayland carries a file capability; where it may not be granted, exec fails.
    if ! kwin_wayland --version >/dev/null 2>"$dir/kwin-check.log"; then
        reason="kwin_wayland cannot be executed here: $(head -c 300 "$dir/kwin-check.log" | tr '\n' ' ')"
        echo "export TALVORO_SESSION_SKIP=\"$(printf %s "$reason" | tr -d '"$`\\')\"" >"$dir/env.desktop"
        echo "start.sh: $reason; the tests on this desktop are skipped" >&2
    else
        # Its output is a window on Xvfb, as nested mutter's is: what it composites is seen
        # there, and the pointer moved there is its pointer. (A virtual output shows nowhere,
        # and the root window of XWayland, rootless, holds no picture.)
        desktop_bus
        spawn kwin "${desktop_env[@]}" kwin_wayland --x11-display "$display" --xwayland \
            --no-lockscreen --width "${screen%x*}" --height "${screen#*x}" \
            --socket wayland-talvoro "sh $dir/nested.sh"
        take_nested_display kwin
    fi
    ;;
*) fail "unknown desktop $desktop" ;;
esac

mkfifo "$dir/capture.fifo"
rm -f "$dir/sound.pids"
"$here/sound.sh" start "$dir" "$sound"
if [ "$sound" = pipewire ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
else
    export PULSE_SERVER="unix:$dir/pulse.sock"
fi

{
    echo "export DISPLAY=$display"
    echo "export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
    echo "export PULSE_SERVER=$PULSE_SERVER"
    echo "export TALVORO_SESSION_DIR=$dir"
    echo "export TALVORO_SESSION_SOUND=$sound"
    echo "export TALVORO_SESSION_DESKTOP=$desktop"
    echo "export XDG_STATE_HOME=$dir/state"
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && echo "export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
    [ -f "$dir/env.desktop" ] && cat "$dir/env.desktop"
} >"$dir/env"
echo "start.sh: display $display ($desktop), sound server $PULSE_SERVER ($sound)"
