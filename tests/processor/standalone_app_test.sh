#!/usr/bin/env bash
# The standalone application as a user runs it: it starts with no audio device and on a JACK dummy
# device with 8 inputs, runs, quits through its window's close, keeps the processor state in its
# settings file and restores it at the next start.
# Usage: standalone_app_test.sh APP WINDOW-CLOSER
set -euo pipefail
# shellcheck source=app_session.bash
source "$(dirname "$0")/app_session.bash"

app=$1
closer=$2
here=$(cd "$(dirname "$0")" && pwd)
use_jack_server_name app

echo "== no audio device"
start_app
sleep 1
quit_app
[ -f "$settings" ] || fail "no settings file after quitting"
listing=$(python3 "$here/juce_state.py" get "$settings") || fail "cannot read filterState"
grep -qx "size 2548" <<<"$listing" || fail "filterState is not the 2548-byte state"
[ "$(state_value /Hextune/Low_Velocity_Cut)" = "10.0" ] || fail "Low_Velocity_Cut not at its initial value"
# No device, no blocks: the analysis never ran.
[ "$(state_value /Hextune/Inputs/In_5/Analysis/freq)" = "110.0" ] || fail "freq moved without a device"

echo "== JACK dummy device, 8 inputs, a restored state"
python3 "$here/juce_state.py" set "$settings" /Hextune/Low_Velocity_Cut 33
python3 "$here/juce_state.py" use-device "$settings" \
  '<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceInChans="11111111" audioDeviceOutChans="11"/>'

start_jack "$work/jackd.log"
# A tone burst at the low E string's pitch, for the eighth input.
start_child jack_metro --name tone --bpm 300 --frequency 82 --amplitude 0.5 --duration 150 >/dev/null 2>&1
pids+=("$!")

start_app
for _ in $(seq 50); do
  [ "$(jack_lsp 2>/dev/null | grep -c '^Hextune:in_')" -eq 8 ] && break
  sleep 0.2
done
ports=$(jack_lsp 2>/dev/null)
for port in in_1 in_2 in_3 in_4 in_5 in_6 in_7 in_8 out_1 out_2; do
  grep -qx "Hextune:$port" <<<"$ports" || fail "JACK has no port Hextune:$port"
done
tone_port=$(grep '^tone:' <<<"$ports" | head -n 1)
[ -n "$tone_port" ] || fail "the tone generator has no port"
jack_connect "$tone_port" Hextune:in_8 || fail "could not connect the tone to input 8"
sleep 4
quit_app

[ "$(state_value /Hextune/Low_Velocity_Cut)" = "33.0" ] || fail "the restored Low_Velocity_Cut did not survive a restart"
# Blocks ran: a string that heard only silence reports "no pitch yet" instead of the initial 110.
[ "$(state_value /Hextune/Inputs/In_5/Analysis/freq)" = "inf" ] || fail "no block was processed on the JACK device"
# The eighth input reached the low E string's analysis: a pitch estimate was made there (the last
# one of the tone bursts, often but not always their 82 Hz), where a silent string has none.
low_e=$(state_value /Hextune/Inputs/In_6/Analysis/freq)
echo "string 6 heard $low_e Hz on input 8"
python3 -c "import sys; f = float('$low_e'); sys.exit(0 if 20 < f < 24000 else 1)" \
  || fail "input 8 did not reach string 6 (its freq is $low_e)"

echo "PASS"
