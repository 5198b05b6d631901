#!/usr/bin/env bash
# Starts a built Hextune as a user runs it: on a virtual display when there is no DISPLAY, and on
# JACK's dummy driver (8 inputs, 2 outputs) when the machine has neither a sound card nor a JACK
# server. Whatever it started goes when the application goes, in that order: the application, then
# the display, then the server.
# SIGTERM, SIGINT or SIGHUP is a stop request, also during start-up: it reaches the application, which
# saves its settings and quits; one still running 15 s later is killed. The script's status is then
# 128 + the signal's number, or the application's own status when that is not 0; without a stop
# request it is the application's.
# Usage: launch.sh APP [ARG...]
set -uo pipefail

app=$1
shift
work=$(mktemp -d)
app_pid=""
xvfb_pid=""
jack_pid=""
# The name of the first stop request's signal.
stop_requested=""
quit_limit=15

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=child-processes.bash
source "$here/child-processes.bash"
# shellcheck source=jack-dummy.bash
source "$here/jack-dummy.bash"

# Also on an unforeseen exit: nothing started here outlives the script.
finish() {
  local status=$1
  stop_process "$app_pid" "$quit_limit"
  stop_process "$xvfb_pid"
  stop_process "$jack_pid"
  app_pid="" xvfb_pid="" jack_pid=""
  rm -rf "$work"
  exit "$status"
}
trap 'finish $?' EXIT

# The first request is the one that counts: the application is quitting after that. A signal
# interrupts the wait for the application, and the code after the wait passes the request on.
on_signal() {
  [ -n "$stop_requested" ] || stop_requested=$1
}
trap 'on_signal HUP' HUP
trap 'on_signal INT' INT
trap 'on_signal TERM' TERM

signal_status() {
  echo $((128 + $(kill -l "$stop_requested")))
}

# A stop request during start-up ends it there, with what was started so far.
stop_if_requested() {
  [ -z "$stop_requested" ] || finish "$(signal_status)"
}

# Xvfb on the first free display from :99 up, with an authorization cookie of its own as xvfb-run
# gives. Xvfb signals readiness with SIGUSR1 to its parent when it inherits that signal ignored, and
# again whenever it resets, that is whenever its last client has gone: the trap stays.
start_display() {
  local n i auth=$work/Xauthority
  xvfb_ready=""
  trap 'xvfb_ready=1' USR1
  for ((n = 99; n < 200; n++)); do
    [ -z "$stop_requested" ] || break
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$auth"
    # Not "$(mcookie)": see child_running.
    mcookie | { read -r cookie && xauth -q -f "$auth" add ":$n" . "$cookie"; } || break
    start_child env --ignore-signal=USR1 Xvfb ":$n" -auth "$auth" -nolisten tcp -screen 0 1024x768x24 \
      >"$work/xvfb.log" 2>&1
    xvfb_pid=$!
    for ((i = 0; i < 300; i++)); do
      [ -z "$xvfb_ready$stop_requested" ] && child_running "$xvfb_pid" || break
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
  stop_if_requested
  echo "Could not start a virtual display:" >&2
  cat "$work/xvfb.log" >&2 2>/dev/null
  finish 1
}

if ! has_sound_card && ! jack_answers; then
  start_jack_dummy "$work/jackd.log"
  case $? in
    0) echo "No sound card and no JACK server: started JACK's dummy driver (pid $jack_pid)" ;;
    2) ;;
    *) echo "Starting without an audio device." >&2 ;;
  esac
fi
stop_if_requested
if [ -z "${DISPLAY:-}" ]; then
  start_display
fi
stop_if_requested

echo "Starting $app"
start_child "$app" "$@"
app_pid=$!
while :; do
  if [ -n "$stop_requested" ]; then
    # Asked to quit: a bounded time to do so in order.
    await_exit "$app_pid" "$quit_limit" "$stop_requested"
  fi
  # Any trapped signal cuts the wait short: a stop request, or Xvfb's SIGUSR1 at each of its resets.
  # Only the application's end ends the loop.
  wait "$app_pid"
  status=$?
  child_running "$app_pid" || break
done
# Its own status: the wait above may have been cut short just as it ended. Bash keeps it.
wait "$app_pid"
status=$?
# Reaped: its process id may now belong to someone else.
app_pid=""
[ -z "$stop_requested" ] || [ "$status" -ne 0 ] || status=$(signal_status)
finish "$status"
