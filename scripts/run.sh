#!/usr/bin/env bash
# Installs what is needed, builds Hextune and starts it. On a machine with no sound card and no JACK
# server it starts JACK's dummy driver for the application's run, so there is a device to analyse.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target Hextune_Standalone

jack_pid=""
stop_jack() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
}
trap stop_jack EXIT

has_sound_card() {
  compgen -G '/dev/snd/pcmC*' >/dev/null
}

jack_answers() {
  JACK_NO_START_SERVER=1 jack_wait --check 2>/dev/null | grep -qx running
}

if ! has_sound_card && ! jack_answers; then
  # 8 capture and 2 playback channels, the application's own layout.
  log=build/jackd-dummy.log
  JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -d dummy -C 8 -P 2 -r 48000 -p 256 >"$log" 2>&1 &
  jack_pid=$!
  if JACK_NO_START_SERVER=1 jack_wait --wait --timeout 10 >/dev/null 2>&1 && kill -0 "$jack_pid" 2>/dev/null; then
    echo "No sound card and no JACK server: started JACK's dummy driver (pid $jack_pid, log $log)"
  else
    echo "Could not start JACK's dummy driver (see $log); starting without an audio device" >&2
    stop_jack
    jack_pid=""
  fi
fi

app=build/app/Hextune_artefacts/Release/Standalone/Hextune
echo "Starting $app"
status=0
if [ -n "${DISPLAY:-}" ]; then
  "$app" "$@" || status=$?
else
  # No display: run it on a virtual one.
  xvfb-run -a -s "-screen 0 1024x768x24" "$app" "$@" || status=$?
fi
exit "$status"
