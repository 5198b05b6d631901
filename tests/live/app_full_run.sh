#!/usr/bin/env bash
# The shipped application as a user runs it: on a JACK dummy device with the input unmuted, a hexaphonic
# take played into its eight inputs while it runs, the "I/O" button's "Audio/MIDI Settings" dialog opened
# and dismissed mid-stream, a gain knob turned, a clean quit through the window's close request, and a
# restart that must bring the knob back from the saved "filterState". Leaves a screenshot of the running
# window in the build folder and prints the application's peak memory.
# Usage: app_full_run.sh APP PLAYER WINDOW_CLOSER BUILD_DIR
set -euo pipefail

# A display of its own that keeps its atoms: without a window manager the window-close atoms exist only
# because the closer interns them, and a server that resets when its last client leaves would drop them.
if [ -z "${HEXTUNE_FULL_RUN_DISPLAY:-}" ]; then
  HEXTUNE_FULL_RUN_DISPLAY=1 exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" bash "$0" "$@"
fi

app=$1
player=$2
closer=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)
state_tool="$here/../processor/juce_state.py"

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME/.config"
settings=$HOME/.config/Hextune.settings
# Same name on every run, so a server killed earlier leaves no registry entry behind for long.
export JACK_DEFAULT_SERVER=hextune_full_run
export JACK_NO_AUDIO_RESERVATION=1

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && grep -v "^ERROR : " "$work/app.log" | tail -n 60 >&2
  import -window root "$build/hextune-full-run-failure.png" 2>/dev/null || true
  exit 1
}

find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Hextune$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the application exited"
    sleep 0.2
  done
  fail "no Hextune window"
}

start_app() {
  "$closer" --intern || fail "could not prepare the display"
  "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  find_window
  # The builder hook gives the window the native title bar, which makes a new X window.
  sleep 2
  find_window
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The editor is the bottom 800 x 400 of the window.
  ex=$X
  ey=$((Y + HEIGHT - 400))
}

quit_app() {
  find_window
  "$closer" "$window" || fail "could not send the close request"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed "s/^/  window: /" >&2 || true
    gdb -p "$app_pid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E "^#|^Thread" | head -60 >&2
    fail "the application did not quit after its window was closed"
  fi
  local rc=0
  wait "$app_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the application quit with status $rc"
}

state_value() {
  python3 "$state_tool" get "$settings" | awk -v path="$1" '$1 == path { print $2 }'
}

# JACK device, input not muted.
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceInChans="11111111" audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

# JACK's registry holds eight servers; with no jackd alive every entry in it is stale.
pgrep -x jackd >/dev/null || rm -f /dev/shm/jack-shm-registry
# Synchronous: a late client delays the cycle instead of losing its audio.
jackd -S -d dummy -C 8 -P 2 -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=("$!")
jack_wait --wait --timeout 10 >/dev/null || fail "the JACK dummy server did not start"

echo "== run 1: play, open the settings, turn a knob, quit"
start_app
for _ in $(seq 50); do
  jack_lsp 2>/dev/null | grep -q '^Hextune:in_8$' && break
  sleep 0.2
done
jack_lsp 2>/dev/null | grep -q '^Hextune:in_8$' || fail "the application opened no JACK inputs"

"$player" "$JACK_DEFAULT_SERVER" Hextune 14 >"$work/player.log" 2>&1 &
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
kill -0 "$app_pid" 2>/dev/null || fail "the application died with the settings dialog"

# The gain knob of string 6, the leftmost: drag it up from its centre.
kx=$((ex + 40))
ky=$((ey + 150))
xdotool mousemove "$kx" "$ky" mousedown 1
for step in $(seq 1 12); do
  xdotool mousemove "$kx" "$((ky - 5 * step))"
  sleep 0.03
done
xdotool mouseup 1

wait "$player_pid" || fail "the take player failed: $(cat "$work/player.log")"
read -r _ cycles _ returned <"$work/player.log" || fail "no report from the take player"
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
