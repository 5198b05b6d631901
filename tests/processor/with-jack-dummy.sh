#!/usr/bin/env bash
# Runs a test binary on a JACK dummy server with 8 capture and 2 playback channels and on a virtual
# display of its own. The server has a name of its own and is stopped by its PID, also on failure.
set -euo pipefail

if [ -z "${HEXTUNE_JACK_TEST_ON_DISPLAY:-}" ]; then
  exec env HEXTUNE_JACK_TEST_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

source "$(dirname "$0")/jack_dummy.bash"
# Always the same name: JACK frees a dead server's registry entry only for a server of that name.
export JACK_DEFAULT_SERVER=hextune_settings_panel_test
log=$(mktemp)
jack_pid=""
cleanup() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT

start_jack_dummy "$log"
"$@"
