#!/usr/bin/env bash
# Runs a test binary on a JACK dummy server with 8 capture and 2 playback channels and on a virtual
# display of its own. The server has a name unique to this run and is stopped by its PID, also on
# failure; the binary's status is the script's.
# Usage: with-jack-dummy.sh PURPOSE [JACKD_OPTION...] -- COMMAND [ARG...]
set -euo pipefail

if [ -z "${HEXTUNE_JACK_TEST_ON_DISPLAY:-}" ]; then
  exec env HEXTUNE_JACK_TEST_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

source "$(dirname "$0")/jack_dummy.bash"
use_jack_server_name "$1"
shift
jackd_options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  jackd_options+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "usage: $0 PURPOSE [JACKD_OPTION...] -- COMMAND [ARG...]" >&2; exit 2; }
shift

log=$(mktemp)
jack_pid=""
cleanup() {
  [ -z "$jack_pid" ] || stop_process "$jack_pid"
  rm -f "$log"
}
trap cleanup EXIT

start_jack_dummy "$log" 2 "${jackd_options[@]}"
"$@"
