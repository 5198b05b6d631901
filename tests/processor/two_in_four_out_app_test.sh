#!/usr/bin/env bash
# The shipped application on a device of 2 inputs and 4 outputs, a common interface shape, selected by a
# saved setup: it must start, register and connect its ports, pass inputs 1 and 2 through to outputs 1 and
# 2, keep outputs 3 and 4 silent, analyse its silent strings and quit cleanly.
# Usage: two_in_four_out_app_test.sh APP WINDOW-CLOSER
set -euo pipefail
# shellcheck source=app_session.bash
source "$(dirname "$0")/app_session.bash"

app=$1
closer=$2
use_jack_server_name two-in-four-out

use_jack_device 11 1111
start_jack "$work/jackd.log" 4
start_child jack_metro --name tone --bpm 300 --frequency 440 --amplitude 0.5 --duration 150 >/dev/null 2>&1
pids+=("$!")

start_app
connections=""
for _ in $(seq 50); do
  connections=$(jack_lsp -c 2>/dev/null)
  grep -qx "   system:playback_4" <<<"$connections" && break
  sleep 0.2
done
# Port and its connections, one line: "Hextune:out_3 system:playback_3".
connected=$(awk '/^[^ ]/ { port = $1; print port } /^ / { print port, $1 }' <<<"$connections")
for pair in "Hextune:in_1 system:capture_1" "Hextune:in_2 system:capture_2" \
  "Hextune:out_1 system:playback_1" "Hextune:out_2 system:playback_2" \
  "Hextune:out_3 system:playback_3" "Hextune:out_4 system:playback_4"; do
  grep -qx "$pair" <<<"$connected" || fail "not connected: $pair"
done
grep -q "^Hextune:in_3 " <<<"$connected" && fail "input 3 is connected although the setup has 2 inputs"

tone_port=$(grep '^tone:' <<<"$connected" | head -n 1)
[ -n "$tone_port" ] || fail "the tone generator has no port"
jack_connect "$tone_port" Hextune:in_1 || fail "could not connect the tone to input 1"
jack_connect "$tone_port" Hextune:in_2 || fail "could not connect the tone to input 2"
sleep 0.5
jack_rec -f "$work/out.wav" -d 2 Hextune:out_1 Hextune:out_2 Hextune:out_3 Hextune:out_4 >"$work/rec.log" 2>&1 \
  || fail "could not record the outputs: $(cat "$work/rec.log")"

peaks=$(python3 - "$work/out.wav" <<'PY'
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    samples = array.array("h", w.readframes(w.getnframes()))
    n = w.getnchannels()
print(" ".join(str(max((abs(s) for s in samples[c::n]), default=0)) for c in range(n)))
PY
)
echo "output peaks (16-bit): $peaks"
read -r out1 out2 out3 out4 <<<"$peaks"
[ "$out1" -gt 8000 ] || fail "input 1 did not come back on output 1"
[ "$out2" -gt 8000 ] || fail "input 2 did not come back on output 2"
[ "$out3" -eq 0 ] || fail "output 3 is not silent"
[ "$out4" -eq 0 ] || fail "output 4 is not silent"

quit_app
# The strings sit above the device's inputs and read silence: once analysed they report no pitch
# instead of the initial 110 Hz.
[ "$(state_value /Hextune/Inputs/In_1/Analysis/freq)" = "inf" ] || fail "string 1 was not analysed"
[ "$(state_value /Hextune/Inputs/In_6/Analysis/freq)" = "inf" ] || fail "string 6 was not analysed"
echo "PASS"
