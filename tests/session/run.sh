#!/usr/bin/env bash
# Runs a command inside the private display and sound server that start.sh DIR started.
set -eu
dir=${1:?usage: run.sh DIR COMMAND...}
shift
# shellcheck disable=SC1091
. "$dir/env"
exec "$@"
