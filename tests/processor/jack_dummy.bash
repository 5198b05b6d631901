# Sourced by the test scripts. start_jack_dummy LOG [PLAYBACK [JACKD_OPTION...]] starts a JACK dummy
# server (8 capture channels, PLAYBACK playback channels, 2 unless given, 48 kHz, 256-sample periods)
# under the name in JACK_DEFAULT_SERVER and sets jack_pid. JACK allows only a few servers per machine;
# while other test runs hold them all, it waits and tries again.
start_jack_dummy() {
  local log=$1 playback=${2:-2}
  shift $(($# < 2 ? $# : 2))
  export JACK_NO_AUDIO_RESERVATION=1
  # With no jackd alive at all, every registry entry is stale.
  pgrep -x jackd >/dev/null || rm -f /dev/shm/jack-shm-registry
  for _ in $(seq 15); do
    jackd --no-realtime "$@" -d dummy -C 8 -P "$playback" -r 48000 -p 256 >"$log" 2>&1 &
    jack_pid=$!
    if jack_wait --wait --timeout 10 >/dev/null 2>&1 && kill -0 "$jack_pid" 2>/dev/null; then
      return 0
    fi
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
    grep -q "Too many servers" "$log" || break
    sleep 2
  done
  echo "the JACK dummy server did not start:" >&2
  cat "$log" >&2
  return 1
}
