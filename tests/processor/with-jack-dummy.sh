#!/usr/bin/env bash
# Runs a test binary on a JACK dummy server with 8 capture and 2 playback channels and on a virtual
# display of its own. The server gets a name of its own and is stopped by its PID, also on failure.
set -euo pipefail

if [ -z "${HEXTUNE_JACK_TEST_ON_DISPLAY:-}" ]; then
  exec env HEXTUNE_JACK_TEST_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

export JACK_DEFAULT_SERVER=hextune_jack_test_$$
export JACK_NO_AUDIO_RESERVATION=1
log=$(mktemp)
jackd --no-realtime -d dummy -C 8 -P 2 -r 48000 -p 256 >"$log" 2>&1 &
jack_pid=$!
cleanup() {
  kill "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT

if ! jack_wait --wait --timeout 10 >/dev/null 2>&1; then
  echo "the JACK dummy server did not start:" >&2
  cat "$log" >&2
  exit 1
fi

"$@"
