# Shared by the session scripts (start.sh, sound.sh); sourced, with $dir set to the session's.
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }
# Waits up to 10 s for a command to succeed.
wait_for() { # what command...
    local what=$1
    shift
    for _ in $(seq 1 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "$what did not start (logs in $dir)"
}
