#!/usr/bin/env bash
# Starts a built Hextune as a user runs it: on a virtual display when there is no DISPLAY, and on
# JACK's dummy driver (8 inputs, 2 outputs) when the machine has neither a sound card nor a JACK
# server. Whatever it started goes when the application goes, in that order: the application, then
# the display, then the server. SIGTERM, SIGINT or SIGHUP stops the application first. The script's
# status is the application's.
# Usage: launch.sh APP [ARG...]
set -uo pipefail
# Job control: every process started here has a process group of its own, so a Ctrl-C at the terminal
# reaches this script alone and the order of stopping stays ours.
set -m

app=$1
shift
work=$(mktemp -d)
app_pid=""
xvfb_pid=""
jack_pid=""
signal=""
signals=0

# Stops a child and reaps it; one that ignores SIGTERM for 10 s gets SIGKILL.
# shellcheck source=stop-process.bash
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.bash"

# Also on an unforeseen exit: nothing started here outlives the script.
finish() {
  local status=$1
  stop_process "$app_pid"
  stop_process "$xvfb_pid"
  stop_process "$jack_pid"
  app_pid="" xvfb_pid="" jack_pid=""
  rm -rf "$work"
  exit "$status"
}
trap 'finish $?' EXIT

on_signal() {
  signal=$1
  signals=$((signals + 1))
  [ -n "$app_pid" ] && kill -TERM "$app_pid" 2>/dev/null
}
trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM

# A signal during start-up ends it there, with what was started so far.
stop_if_signalled() {
  [ -z "$signal" ] || finish $((128 + signal))
}

has_sound_card() {
  compgen -G '/dev/snd/pcmC*' >/dev/null
}

jack_answers() {
  JACK_NO_START_SERVER=1 jack_wait --check 2>/dev/null | grep -qx running
}

start_jack_dummy() {
  JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -d dummy -C 8 -P 2 -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  local i
  for ((i = 0; i < 300; i++)); do
    [ -z "$signal" ] && kill -0 "$jack_pid" 2>/dev/null || break
    if jack_answers; then
      echo "No sound card and no JACK server: started JACK's dummy driver (pid $jack_pid)"
      return 0
    fi
    sleep 0.1
  done
  stop_if_signalled
  echo "Could not start JACK's dummy driver; starting without an audio device:" >&2
  cat "$work/jackd.log" >&2
  stop_process "$jack_pid"
  jack_pid=""
}

# Xvfb on the first free display from :99 up, with an authorization cookie of its own as xvfb-run
# gives. Xvfb signals readiness with SIGUSR1 to its parent when it inherits that signal ignored.
start_display() {
  local n i auth=$work/Xauthority
  xvfb_ready=""
  trap 'xvfb_ready=1' USR1
  for ((n = 99; n < 200; n++)); do
    [ -z "$signal" ] || break
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$auth"
    xauth -q -f "$auth" add ":$n" . "$(mcookie)" || break
    (
      trap '' USR1
      exec Xvfb ":$n" -auth "$auth" -nolisten tcp -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1
    ) &
    xvfb_pid=$!
    for ((i = 0; i < 300; i++)); do
      [ -z "$xvfb_ready$signal" ] && kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$xvfb_ready" ]; then
      export DISPLAY=":$n" XAUTHORITY=$auth
      echo "No display: started a virtual one on $DISPLAY"
      return 0
    fi
    # Another server took that display meanwhile: try the next one.
    stop_process "$xvfb_pid"
    xvfb_pid=""
  done
  stop_if_signalled
  echo "Could not start a virtual display:" >&2
  cat "$work/xvfb.log" >&2 2>/dev/null
  finish 1
}

if ! has_sound_card && ! jack_answers; then
  start_jack_dummy
fi
stop_if_signalled
if [ -z "${DISPLAY:-}" ]; then
  start_display
fi
stop_if_signalled

echo "Starting $app"
"$app" "$@" &
app_pid=$!
# A signal between the start and the line above found no application to stop.
[ -z "$signal" ] || kill -TERM "$app_pid" 2>/dev/null
# A signal interrupts the wait; the handler has asked the application to stop, so wait for it again.
while :; do
  seen=$signals
  wait "$app_pid"
  status=$?
  [ "$signals" -eq "$seen" ] && break
done
# Reaped: its process id may now belong to someone else.
app_pid=""
finish "$status"
