#!/usr/bin/env bash
# Runs a command inside the private display and sound server that start.sh DIR started.
set -eu
dir=${1:?usage: run.sh DIR COMMAND...}
shift
# shellcheck disable=SC1091
. "$dir/env"
# A desktop that could not be started here: the test is skipped (ctest: SKIP_RETURN_CODE 77).
if [ -n "${TALVORO_SESSION_SKIP:-}" ]; then
    echo "SKIP: $TALVORO_SESSION_SKIP" >&2
    exit 77
fi
exec "$@"
