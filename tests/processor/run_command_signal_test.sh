#!/usr/bin/env bash
# The run command's launch step on a machine with no display, no sound card and no JACK server: it
# starts a virtual display and JACK's dummy driver for the application. Whether the application quits
# by itself or SIGTERM, SIGINT or SIGHUP reaches the launch step, the application goes first (it must
# not die of its display going away), then the display and the server, and the application's status
# is the launch step's. Usage: run_command_signal_test.sh LAUNCH APP
set -euo pipefail
# Job control: the launch step starts as a job of its own, with SIGINT not ignored, as from a terminal.
set -m
launch=$1
app=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=jack_dummy.bash
source "$here/jack_dummy.bash"
use_jack_server_name run-command

work=$(mktemp -d)
launch_pid=""
cleanup() {
  if [ -n "$launch_pid" ]; then
    pkill -KILL -P "$launch_pid" 2>/dev/null || true
    kill -KILL "$launch_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -z "$launch_pid" ] || ps -o pid=,stat=,etimes=,args= --ppid "$launch_pid" >&2 || true
  [ -f "$work/launch.log" ] && grep -v "^ERROR : " "$work/launch.log" | tail -n 20 >&2
  exit 1
}

# What the launch step should have started besides the application.
expected="Xvfb"
compgen -G '/dev/snd/pcmC*' >/dev/null || expected="$expected jackd"

# Starts the launch step as a user would, on no display and with a home of its own.
start_launch() {
  mkdir -p "$work/home"
  env -u DISPLAY -u XAUTHORITY HOME="$work/home" bash "$launch" "$@" >"$work/launch.log" 2>&1 &
  launch_pid=$!
}

# The launch step's children, "PID NAME" a line, once the application is among them and ready.
children_when_ready() {
  local listing deadline=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$launch_pid" 2>/dev/null || fail "the launch step exited early"
    listing=$(ps -o pid=,comm= --ppid "$launch_pid" || true)
    if grep -q " $1\$" <<<"$listing" && eval "$2"; then
      echo "$listing"
      return 0
    fi
    sleep 0.2
  done
  fail "the application did not get ready"
}

# Waits for the launch step to end; its status in $status.
wait_launch() {
  # The launch step gives each of its children 10 s to stop.
  local deadline=$((SECONDS + 45))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$launch_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$launch_pid" 2>/dev/null && fail "the launch step did not end"
  status=0
  wait "$launch_pid" || status=$?
  launch_pid=""
}

# Every process of the listing is gone, and it held the application and all that was expected.
check_all_gone() {
  local listing=$1 name pid
  for name in $expected "$2"; do
    grep -q " $name\$" <<<"$listing" || fail "the launch step did not start $name: $listing"
  done
  while read -r pid name; do
    kill -0 "$pid" 2>/dev/null && fail "$name (pid $pid) is still running"
  done <<<"$listing"
  return 0
}

echo "== the application quits by itself with status 3"
cat >"$work/quitter" <<'APP'
#!/bin/sh
sleep 1
exit 3
APP
chmod +x "$work/quitter"
start_launch "$work/quitter"
listing=$(children_when_ready quitter true)
wait_launch
[ "$status" -eq 3 ] || fail "status $status, not the application's 3"
check_all_gone "$listing" quitter

app_ready() {
  JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>/dev/null | grep -q '^Hextune:out_2$'
}
for sig in TERM INT HUP; do
  echo "== SIG$sig to the launch step"
  start_launch "$app"
  listing=$(children_when_ready Hextune app_ready)
  kill -s "$sig" "$launch_pid"
  wait_launch
  # Stopped by our SIGTERM while its display was still there: an application that lost its display
  # first exits with an X error instead.
  [ "$status" -eq 143 ] || fail "status $status, not the 143 of an application stopped by SIGTERM"
  check_all_gone "$listing" Hextune
done
echo "PASS"
