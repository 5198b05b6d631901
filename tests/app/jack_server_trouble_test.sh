#!/usr/bin/env bash
# The application asked to quit (SIGTERM) while its JACK server is in trouble.
# - hung: the server is stopped with SIGSTOP, as a stuck driver leaves it. The turned knob is on disk
#   within 3 s of the request, and the application is gone within 10 s, saying that its audio device
#   did not close.
# - stopped-together: the server is asked to stop at the same moment, as a session's end or a service
#   manager's stop of the whole group asks it. Every round the application quits with status 0 and
#   keeps the change. The server goes a few milliseconds after the application's request, each round
#   a little later, which is when its going away meets the device's teardown.
# Usage: jack_server_trouble_test.sh hung|stopped-together APP WINDOW-CLOSER
set -euo pipefail
# shellcheck source=../processor/app_session.bash
source "$(dirname "$0")/../processor/app_session.bash"

mode=$1
app=$2
closer=$3
use_jack_server_name jack-trouble

milliseconds() {
  echo $(($(date +%s%N) / 1000000))
}

# String 6's gain as saved in the settings file; nothing while there is none.
saved_gain() {
  python3 "$app_session_dir/juce_state.py" get "$settings" 2>/dev/null |
    awk '$1 == "/Hextune/Inputs/In_6/gain6" { print $2 }' || true
}

# A JACK server of its own and the application on it, with the knob turned by $1 steps.
start_round() {
  use_jack_device 11111111 11
  start_jack "$work/jackd.log"
  start_app
  turn_gain_knob "$1"
  sleep 0.5
}

case $mode in
  hung)
    start_round 6
    kill -STOP "$jack_pid"
    asked=$(milliseconds)
    signal_child TERM "$app_pid" || fail "the application is not running"
    saved_after=""
    while child_running "$app_pid" && [ $(($(milliseconds) - asked)) -lt 10000 ]; do
      if [ -z "$saved_after" ] && [ -n "$(saved_gain)" ]; then
        saved_after=$(($(milliseconds) - asked))
      fi
      sleep 0.05
    done
    await_app_end 1 || fail "the application was still running 10 s after the request"
    ended_after=$(($(milliseconds) - asked))
    kill -CONT "$jack_pid"
    gain=$(saved_gain)
    # Written between the last look and the end, if not seen before.
    [ -n "$saved_after" ] || [ -z "$gain" ] || saved_after=$ended_after
    echo "gain6 $gain on disk after ${saved_after:-?} ms; the application ended after $ended_after ms with status $app_status"
    [ -n "$gain" ] || fail "the turned knob was not saved"
    [ "$gain" != "1.0" ] || fail "gain6 was saved at its default, not as turned"
    [ "$saved_after" -le 3000 ] || fail "the settings were on disk only after $saved_after ms"
    [ "$app_status" -eq 0 ] || fail "the application quit with status $app_status"
    grep -q "^Hextune: the audio device did not close within" "$work/app.log" \
      || fail "the application did not say that its audio device did not close"
    ;;
  stopped-together)
    seen=" 1.0 "
    round=0
    # Seconds from the application's request to the server's: around 5 ms the server's going away
    # meets the device's teardown.
    for delay in 0 0.002 0.003 0.004 0.005 0.005 0.006 0.007 0.008 0.01; do
      round=$((round + 1))
      start_round $((2 + 3 * round))
      child_running "$app_pid" && child_running "$jack_pid" || fail "round $round: the application or its server is not running"
      if [ "$delay" = 0 ]; then
        kill -s TERM "$app_pid" "$jack_pid"
      else
        kill -s TERM "$app_pid"
        sleep "$delay"
        kill -s TERM "$jack_pid"
      fi
      await_app_end 15 || fail "round $round: the application did not quit"
      gain=$(saved_gain)
      echo "round $round, the server $delay s after: status $app_status, gain6 $gain"
      [ "$app_status" -eq 0 ] || fail "round $round: the application quit with status $app_status"
      [ -n "$gain" ] || fail "round $round: no gain6 in the saved filterState"
      [[ "$seen" != *" $gain "* ]] || fail "round $round: gain6 is $gain, the value of an earlier round or the default"
      seen="$seen$gain "
      # The next round's server takes the same name: this one must have gone.
      stop_process "$jack_pid"
    done
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS"
