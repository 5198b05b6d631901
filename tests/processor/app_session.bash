# Sourced first thing by the scripts that run the shipped application as a user does. It re-runs the
# script on a virtual display of its own, gives it a work folder with a home of its own (the user's
# settings file is never read or written; $settings is the application's), stops the processes listed
# in $pids on exit, and drives the main window: start_app, find_window, turn_gain_knob, quit_app.
# The script sets $app and $closer (hextune_send_window_close) before calling start_app, and may set
# $failure_screenshot to a PNG path that fail() fills.

# A display that keeps its atoms: without a window manager the window-close atoms exist only because
# the closer interns them, and a server that resets when its last client leaves would drop them.
if [ -z "${HEXTUNE_APP_SESSION_DISPLAY:-}" ]; then
  HEXTUNE_APP_SESSION_DISPLAY=1 exec xvfb-run -a -s "-noreset -screen 0 1024x768x24" bash "$0" "$@"
fi

app_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=jack_dummy.bash
source "$app_session_dir/jack_dummy.bash"

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME/.config"
settings=$HOME/.config/Hextune.settings
failure_screenshot=""

# Stopped one at a time in reverse order: every client has left before the JACK server it plays on
# goes. A client that is closing while its server shuts down can hang for ever.
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_process "${pids[i]}"; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/app.log" ]; then
    echo "--- application output (last lines, control-map lines left out)" >&2
    grep -v "^ERROR : " "$work/app.log" | tail -n 40 >&2 || true
  fi
  if [ -n "$failure_screenshot" ]; then
    import -window root "$failure_screenshot" 2>/dev/null || true
  fi
  exit 1
}

# Starts the JACK dummy server (see jack_dummy.bash) and stops it on exit.
start_jack() {
  start_jack_dummy "$@" || fail "the JACK dummy server did not start"
  pids+=("$jack_pid")
}

# The main window's current X window, in $window.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Hextune$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    child_running "$app_pid" || fail "the application exited"
    sleep 0.2
  done
  fail "no Hextune window appeared"
}

# Starts the application, output in $work/app.log, and waits for its window; $ex, $ey is the top left
# corner of the editor, the bottom 800 x 400 of the window.
start_app() {
  "$closer" --intern || fail "could not prepare the display"
  start_child "$app" >"$work/app.log" 2>&1
  app_pid=$!
  pids+=("$app_pid")
  find_window
  # The builder hook gives the window the native title bar, which makes a new X window.
  sleep 2
  find_window
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ex=$X
  ey=$((Y + HEIGHT - 400))
}

# Waits at most $1 seconds for the application to end by itself; its status in $app_status. Fails
# with the threads' stacks if it is still running then.
await_app_end() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    child_running "$app_pid" || break
    sleep 0.1
  done
  if child_running "$app_pid"; then
    gdb -p "$app_pid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E "^#|^Thread" | head -60 >&2
    return 1
  fi
  app_status=0
  wait "$app_pid" || app_status=$?
}

# Closes the window as its close button does and waits for a clean exit.
quit_app() {
  child_running "$app_pid" || fail "the application is not running any more"
  find_window
  "$closer" "$window" || fail "could not send the close request"
  for _ in $(seq 100); do
    child_running "$app_pid" || break
    sleep 0.2
  done
  if child_running "$app_pid"; then
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed "s/^/  window: /" >&2 || true
    gdb -p "$app_pid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E "^#|^Thread" | head -60 >&2
    fail "the application did not quit after its window was closed"
  fi
  local rc=0
  wait "$app_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the application quit with status $rc"
}

# Drags string 6's gain knob, the leftmost, up from its centre by $1 steps of 5 pixels.
turn_gain_knob() {
  local kx=$((ex + 40)) ky=$((ey + 150)) step
  xdotool mousemove "$kx" "$ky" mousedown 1
  for step in $(seq 1 "$1"); do
    xdotool mousemove "$kx" "$((ky - 5 * step))"
    sleep 0.03
  done
  xdotool mouseup 1
}

# The saved value of one control, from the processor state in the settings file.
state_value() {
  local listing
  listing=$(python3 "$app_session_dir/juce_state.py" get "$settings") || fail "cannot read filterState"
  awk -v path="$1" '$1 == path { print $2 }' <<<"$listing"
}

# Selects a JACK device of the given input and output channel bits, input unmuted.
use_jack_device() {
  cat >"$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000.0" audioDeviceInChans="$1" audioDeviceOutChans="$2"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
}
