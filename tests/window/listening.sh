# Sourced by the scripts that run the real program in a test desktop and listen to it:
# the working folder, the program's and the sound reader's pids, and fail(), which stops
# both, puts the sound server back to its quiet sink and shows what the program said.
session=${TALVORO_SESSION_DIR:?run inside tests/session/run.sh}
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
# Samples of the sound heard so far well above silence (16 kHz mono 16-bit).
loud_samples() {
    od -An -v -td2 -w2 "$work/sound.raw" | awk '{ a = $1 < 0 ? -$1 : $1; if (a > 2000) n++ } END { print n + 0 }'
}
