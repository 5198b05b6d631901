#!/usr/bin/env bash
# The shipped application asked to quit by a signal, as a session's end or a process manager
# (SIGTERM), a closing terminal (SIGHUP) and Ctrl-C (SIGINT) ask it: it saves what its window's close
# button saves (the processor state, the window's position, the device set-up), exits by itself with
# status 0, and the next start brings the turned knob back. Then two signals back to back, a storm of
# them through the whole of its quitting, and SIGTERM while the modal settings dialog is open.
# Usage: stop_signal_app_test.sh APP WINDOW-CLOSER
set -euo pipefail
# shellcheck source=../processor/app_session.bash
source "$(dirname "$0")/../processor/app_session.bash"

app=$1
closer=$2
use_jack_server_name stop-signal
start_jack "$work/jackd.log"

# Waits for the application to exit by itself after the signals $*; fails unless with status 0.
wait_for_exit() {
  await_app_end 30 || fail "the application did not quit after $*"
  [ "$app_status" -eq 0 ] || fail "after $* the application quit with status $app_status"
}

# The names of the saved settings, one a line, the device set-up's as "audioSetup TYPE".
saved_settings() {
  python3 - "$settings" <<'PY'
import sys
import xml.etree.ElementTree as ET

for value in ET.parse(sys.argv[1]).getroot().iter("VALUE"):
    setup = value.find("DEVICESETUP")
    print(value.get("name"), "" if setup is None else setup.get("deviceType"))
PY
}

round=0
seen=" 1.0 "
for signals in TERM HUP INT "TERM INT" storm dialog; do
  round=$((round + 1))
  what="SIG${signals// / and SIG}"
  [ "$signals" != storm ] || what="a storm of SIGTERM, SIGHUP and SIGINT"
  [ "$signals" != dialog ] || what="SIGTERM with the settings dialog open"
  echo "== $what"
  # A device, and nothing the last round saved.
  use_jack_device 11111111 11
  start_app
  # A knob turn of its own each round, so that each saves a value of its own.
  turn_gain_knob $((2 + 3 * round))
  sleep 0.5
  if [ "$signals" = dialog ]; then
    # "I/O", the upper button of the header's right-hand column, opens the modal settings dialog:
    # it has to close before the window can.
    xdotool mousemove "$((ex + 760))" "$((ey + 15))" click 1
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^Audio/MIDI Settings$' >/dev/null 2>&1 && break
      sleep 0.1
    done
    xdotool search --onlyvisible --name '^Audio/MIDI Settings$' >/dev/null 2>&1 \
      || fail "\"I/O\" did not open the Audio/MIDI Settings dialog"
    sleep 0.5
    signal_child TERM "$app_pid" || fail "the application is not running"
  elif [ "$signals" = storm ]; then
    # The three in turn, as fast as they go, until it has gone: they land while the first is
    # handled, while the window and the device close and while the settings are written.
    names=(TERM HUP INT)
    sent=0
    deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ] && signal_child "${names[sent % 3]}" "$app_pid"; do
      sent=$((sent + 1))
    done
    echo "$sent signals sent"
  else
    # Back to back: checked once, as the first may have it gone before a second check.
    child_running "$app_pid" || fail "the application is not running"
    for sig in $signals; do
      kill -s "$sig" "$app_pid" 2>/dev/null || true
    done
  fi
  wait_for_exit "$what"

  gain=$(state_value /Hextune/Inputs/In_6/gain6)
  echo "saved: gain6 $gain"
  [ -n "$gain" ] || fail "no gain6 in the saved filterState"
  [[ "$seen" != *" $gain "* ]] || fail "gain6 is $gain, the value of an earlier round or the default"
  seen="$seen$gain "
  saved=$(saved_settings) || fail "cannot read the settings file"
  grep -q "^windowX " <<<"$saved" && grep -q "^windowY " <<<"$saved" || fail "the window's position was not saved"
  grep -qx "audioSetup JACK" <<<"$saved" || fail "the device set-up was not saved"

  start_app
  sleep 1
  quit_app
  [ "$(state_value /Hextune/Inputs/In_6/gain6)" = "$gain" ] || fail "gain6 was not restored from filterState"
done
echo "PASS"
