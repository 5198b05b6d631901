# Sourced by the launch step and by the test scripts: the one start-up of JACK's dummy driver, and how
# to tell whether the machine has a sound card or a JACK server already. Needs child-processes.bash.

# Whatever looks for a card sees one: the node of its first playback or capture device.
has_sound_card() {
  compgen -G '/dev/snd/pcmC*' >/dev/null
}

# A server answers under $JACK_DEFAULT_SERVER ("default" when unset); never starts one.
jack_answers() {
  JACK_NO_START_SERVER=1 timeout 10 jack_wait --check 2>/dev/null | grep -qx running
}

# start_jack_dummy LOG [PLAYBACK [JACKD_OPTION...]] starts JACK's dummy driver with 8 capture and
# PLAYBACK playback channels (2 unless given), 48 kHz, 256-sample periods, under $JACK_DEFAULT_SERVER,
# waits until it takes clients and sets jack_pid. JACK's registry holds 8 servers: while others hold
# them all, or while a server of the same name that was killed has not yet been reaped, it waits and
# tries again. Returns 1 when the server does not start (its log on standard error), 2 as soon as the
# caller's $stop_requested is set, with nothing left running.
start_jack_dummy() {
  local log=$1 playback=${2:-2} attempt i
  shift $(($# < 2 ? $# : 2))
  jack_pid=""
  for ((attempt = 1; attempt <= 15; attempt++)); do
    [ -z "${stop_requested:-}" ] || return 2
    # Its own process group, and it goes with the script: see start_child.
    start_child env JACK_NO_AUDIO_RESERVATION=1 \
      jackd --no-realtime "$@" -d dummy -C 8 -P "$playback" -r 48000 -p 256 >"$log" 2>&1
    jack_pid=$!
    # A loaded machine, or a sanitized build beside it, can take many seconds.
    for ((i = 0; i < 600; i++)); do
      [ -z "${stop_requested:-}" ] && child_running "$jack_pid" || break
      jack_answers && return 0
      sleep 0.1
    done
    stop_process "$jack_pid"
    jack_pid=""
    [ -z "${stop_requested:-}" ] || return 2
    if grep -q "Too many servers" "$log"; then
      echo "JACK's registry is full (attempt $attempt); waiting for a free entry" >&2
    elif grep -q "server already active" "$log" && ! jack_answers; then
      # Killed, but not yet reaped: JACK counts it as running until then.
      echo "a JACK server of that name is still going away (attempt $attempt); waiting" >&2
    else
      break
    fi
    sleep 2
  done
  echo "JACK's dummy driver did not start under the name ${JACK_DEFAULT_SERVER:-default}:" >&2
  cat "$log" >&2
  return 1
}
