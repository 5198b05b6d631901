#!/usr/bin/env bash
# The shipped application as a user runs it: on a JACK dummy device with the input unmuted, a hexaphonic
# take played into its eight inputs while it runs, the "I/O" button's "Audio/MIDI Settings" dialog opened
# and dismissed mid-stream, a gain knob turned, a clean quit through the window's close request, and a
# restart that must bring the knob back from the saved "filterState". Leaves a screenshot of the running
# window in the build folder and prints the application's peak memory.
# Usage: app_full_run.sh APP PLAYER WINDOW_CLOSER BUILD_DIR
set -euo pipefail

# shellcheck source=../processor/app_session.bash
source "$(dirname "$0")/../processor/app_session.bash"

app=$1
player=$2
closer=$3
build=$4
failure_screenshot=$build/hextune-full-run-failure.png
use_jack_server_name full-run

use_jack_device 11111111 11
# Synchronous: a late client delays the cycle instead of losing its audio.
start_jack "$work/jackd.log" 2 -S

echo "== run 1: play, open the settings, turn a knob, quit"
start_app
for _ in $(seq 50); do
  jack_lsp 2>/dev/null | grep -q '^Hextune:in_8$' && break
  sleep 0.2
done
jack_lsp 2>/dev/null | grep -q '^Hextune:in_8$' || fail "the application opened no JACK inputs"

# Its report on standard output; libjack's own messages (a client of the application's that came and
# went, say) go to standard error.
start_child "$player" "$JACK_DEFAULT_SERVER" Hextune 14 >"$work/player.log" 2>"$work/player.err"
player_pid=$!
pids+=("$player_pid")

# Mid-take, with notes on the read-outs.
sleep 4
import -window root "$build/hextune-full-run.png"
echo "screenshot: $build/hextune-full-run.png"

# "I/O": the upper button of the header's right-hand column.
xdotool mousemove "$((ex + 760))" "$((ey + 15))" click 1
dialog=""
for _ in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --name '^Audio/MIDI Settings$' 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "\"I/O\" did not open the Audio/MIDI Settings dialog"
sleep 1.5
import -window root "$build/hextune-full-run-settings.png"
# Escape, as a user dismisses the dialog from the keyboard.
xdotool windowfocus "$dialog" || fail "cannot focus the settings dialog"
sleep 0.3
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Audio/MIDI Settings$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Audio/MIDI Settings$' >/dev/null 2>&1 && fail "the settings dialog did not close"
child_running "$app_pid" || fail "the application died with the settings dialog"

# The gain knob of string 6, the leftmost: drag it up from its centre.
kx=$((ex + 40))
ky=$((ey + 150))
xdotool mousemove "$kx" "$ky" mousedown 1
for step in $(seq 1 12); do
  xdotool mousemove "$kx" "$((ky - 5 * step))"
  sleep 0.03
done
xdotool mouseup 1

wait "$player_pid" || fail "the take player failed: $(cat "$work/player.log" "$work/player.err")"
read -r _ cycles _ returned <"$work/player.log" || fail "no report from the take player: $(cat "$work/player.err")"
echo "JACK cycles $cycles, with the pass-through signal back $returned"
# Inputs 1 and 2 come back on the outputs only while the application processes every cycle.
[ "$cycles" -gt 2000 ] || fail "the take played for $cycles cycles only"
[ $((returned * 100)) -ge $((cycles * 95)) ] || fail "only $returned of $cycles cycles came back through the application"

peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status")
echo "peak memory (VmHWM) after the take: $((peak_kb / 1024)) MiB"

quit_app
gain=$(state_value /Hextune/Inputs/In_6/gain6)
freq=$(state_value /Hextune/Inputs/In_6/Analysis/freq)
echo "saved: gain6 $gain, In_6 freq $freq"
[ -n "$gain" ] || fail "no filterState saved"
[ "$gain" != "1.0" ] || fail "turning the knob did not change gain6"
# The analysis overwrote the initial 110 Hz with its own detections.
[ "$freq" != "110.0" ] || fail "string 6 was never analysed"

echo "== run 2: the saved state comes back"
start_app
sleep 2
quit_app
[ "$(state_value /Hextune/Inputs/In_6/gain6)" = "$gain" ] || fail "gain6 was not restored from filterState"
echo "full run passed"
