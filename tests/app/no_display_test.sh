#!/usr/bin/env bash
# The application with no display to show its window on: DISPLAY unset (a console, an ssh session
# without X forwarding) and a DISPLAY whose server is not there (a stale one in a terminal multiplexer).
# It says so in one line on standard error that names the display, ends with status 1, leaves its
# settings file as it was and opens no audio device. The same through the launch step, which passes a
# set DISPLAY on.
# Usage: no_display_test.sh APP LAUNCH
set -euo pipefail
app=$1
launch=$2
# shellcheck source=../processor/jack_dummy.bash
source "$(dirname "$0")/../processor/jack_dummy.bash"
# No server runs under this name: an application that opened a JACK device would say so through libjack.
use_jack_server_name no-display

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  stderr: /' "$work/err" >&2 2>/dev/null || true
  exit 1
}

# The first display number from :57 up with neither a socket nor a lock: no server is there.
absent=57
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do
  absent=$((absent + 1))
done

# Runs COMMAND with ENV_ARG... (as env takes them) in a home of its own that holds a settings file;
# its status in $status.
run() {
  local -a env_args=()
  while [ "$1" != -- ]; do
    env_args+=("$1")
    shift
  done
  shift
  home=$(mktemp -d "$work/home.XXXX")
  mkdir "$home/.config"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="12"/>\n</PROPERTIES>\n' \
    >"$home/.config/Hextune.settings"
  touch -d "2001-01-01 00:00:00" "$home/.config/Hextune.settings"
  status=0
  env "${env_args[@]}" HOME="$home" timeout 60 "$@" >"$work/out" 2>"$work/err" || status=$?
}

# The run ended with status 1 and said $2 on standard error, and left the settings as they were.
check() {
  local what=$1 line=$2
  [ "$status" -eq 1 ] || fail "$what: status $status, not 1"
  grep -qxF "Hextune: $line" "$work/err" || fail "$what: standard error does not say \"Hextune: $line\""
  [ "$(ls -A "$home/.config")" = Hextune.settings ] || fail "$what: the settings folder holds $(ls -A "$home/.config")"
  [ "$(stat -c %Y "$home/.config/Hextune.settings")" = "$(date -d "2001-01-01 00:00:00" +%s)" ] \
    || fail "$what: the settings file was written"
  echo "$what: status 1, \"$line\""
}

run -u DISPLAY -u XAUTHORITY -- "$app"
check "DISPLAY unset" "no display to show the window on: DISPLAY is not set"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY unset: more than that line on standard error"

run DISPLAY=":$absent" -- "$app"
check "DISPLAY=:$absent, no server there" "cannot open the display \":$absent\" to show the window on"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY=:$absent: more than that line on standard error"

# The launch step starts JACK's dummy driver where there is neither a card nor a server, and gives
# the application the display that is set.
run DISPLAY=":$absent" -- bash "$launch" "$app"
check "the launch step with DISPLAY=:$absent" "cannot open the display \":$absent\" to show the window on"
echo "PASS"
