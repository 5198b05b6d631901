# Sourced by the test scripts: the one start-up of a JACK dummy server for every test that needs one.
# Each test runs on a /dev/shm of its own (tests/support/with-own-shm.sh) and takes its turn with the
# other JACK and application tests (a ctest resource lock), so two servers never start at once.

# A server name unique to this run: "hextune-PURPOSE-PID". Exported, so that jackd, JACK's tools and the
# application under test all find the same server.
use_jack_server_name() {
  export JACK_DEFAULT_SERVER="hextune-$1-$$"
  export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
}

# stop_process PID [SECONDS]: the launch step's own, SIGTERM and then SIGKILL for one that hangs.
# shellcheck source=../../scripts/stop-process.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/stop-process.bash"

# start_jack_dummy LOG [PLAYBACK [JACKD_OPTION...]] starts a dummy server (8 capture channels, PLAYBACK
# playback channels, 2 unless given, 48 kHz, 256-sample periods) under $JACK_DEFAULT_SERVER, waits
# until it takes clients and sets jack_pid. On a shared /dev/shm JACK's registry holds few servers:
# while other runs hold them all, it waits and tries again. Any other failure is final.
start_jack_dummy() {
  local log=$1 playback=${2:-2} attempt i
  shift $(($# < 2 ? $# : 2))
  [ -n "${JACK_DEFAULT_SERVER:-}" ] || use_jack_server_name test
  for attempt in $(seq 15); do
    jackd --no-realtime "$@" -d dummy -C 8 -P "$playback" -r 48000 -p 256 >"$log" 2>&1 &
    jack_pid=$!
    # A loaded machine, or a sanitized build beside it, can take many seconds.
    for ((i = 0; i < 600; i++)); do
      kill -0 "$jack_pid" 2>/dev/null || break
      if jack_wait --check 2>/dev/null | grep -qx running; then
        return 0
      fi
      sleep 0.1
    done
    stop_process "$jack_pid"
    jack_pid=""
    grep -q "Too many servers" "$log" || break
    echo "JACK's registry is full (attempt $attempt); waiting for a free entry" >&2
    sleep 2
  done
  echo "the JACK dummy server $JACK_DEFAULT_SERVER did not start:" >&2
  cat "$log" >&2
  return 1
}
