#!/usr/bin/env bash
# The run command's launch step on a machine with no display: it starts a virtual display, and JACK's
# dummy driver too when the machine has no sound card. Whether the application quits by itself or
# SIGTERM, SIGINT or SIGHUP reaches the launch step, the application goes first (it must not die of
# its display going away) and saves its settings, then the display and the server go, and nothing of
# the run is left. The launch step's status is the application's, or after a stop request 128 + the
# signal's number. Ctrl-C typed at its terminal does the same, at any moment of the start-up.
# With --with-sound-card it runs on a machine that has a sound card: one made here, in a mount
# namespace of its own, on a machine that has none; with --in-user-namespace as well, root makes it
# as a normal user must, in a user namespace.
# Usage: run_command_signal_test.sh [--with-sound-card [--in-user-namespace]] LAUNCH APP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# A sound card node that nothing can open, but that whatever looks for a card sees, in a /dev of its
# own: a tmpfs holding the old entries bound in (/dev/shm may be this test's own), a terminal instance
# of its own (the Ctrl-C test needs terminals), then the node, in a /dev/snd of its own even where the
# machine has a card. A user namespace allows all of this; an overlay on /dev it refuses.
make_sound_card() {
  local old entry name
  old=$(mktemp -d)
  mount --rbind /dev "$old" && mount -t tmpfs -o mode=755 hextune-dev /dev || return 1
  for entry in "$old"/* "$old"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    case $name in
      pts | ptmx | snd) continue ;;
    esac
    if [ -L "$entry" ]; then
      ln -s "$(readlink "$entry")" "/dev/$name"
    elif [ -d "$entry" ]; then
      mkdir "/dev/$name" && mount --rbind "$entry" "/dev/$name"
    else
      touch "/dev/$name" && mount --bind "$entry" "/dev/$name"
    fi || return 1
  done
  mkdir /dev/pts && mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts /dev/pts &&
    ln -s pts/ptmx /dev/ptmx &&
    mkdir /dev/snd && touch /dev/snd/pcmC0D0p
}
if [ "${1:-}" = --with-sound-card ]; then
  shift
  # Root makes it in a mount namespace, or like anyone else in a user namespace of its own.
  users=""
  if [ "${1:-}" = --in-user-namespace ]; then
    shift
    users="-r"
  fi
  [ "$(id -u)" = 0 ] || users="-r"
  if [ -z "${HEXTUNE_SOUND_CARD_MADE:-}" ]; then
    if ! unshare $users -m --propagation private true 2>/dev/null; then
      echo "no mount namespace here (it needs root, or user namespaces): no sound card can be made" >&2
      exit 77
    fi
    exec env HEXTUNE_SOUND_CARD_MADE=1 unshare $users -m --propagation private \
      bash "$0" --with-sound-card ${users:+--in-user-namespace} "$@"
  fi
  # Twice: the second time on a machine that has a card already.
  { make_sound_card && make_sound_card; } || { echo "FAIL: could not make a sound card node" >&2; exit 1; }
  echo "a sound card node: $(ls /dev/snd)${users:+, in a user namespace}"
fi

# Job control: the launch step starts as a job of its own, with SIGINT not ignored, as from a terminal.
set -m
launch=$1
app=$2
# shellcheck source=jack_dummy.bash
source "$here/jack_dummy.bash"
use_jack_server_name run-command

work=$(mktemp -d)
launch_pid=""
cleanup() {
  if [ -n "$launch_pid" ] && child_running "$launch_pid"; then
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
has_sound_card || expected="$expected jackd"

# Starts the launch step as a user would, on no display and with a home of its own in $home.
start_launch() {
  home=$(mktemp -d "$work/home.XXXX")
  env -u DISPLAY -u XAUTHORITY HOME="$home" bash "$launch" "$@" >"$work/launch.log" 2>&1 &
  launch_pid=$!
}

# The application's window is up on the display it was given: the same whether or not it found a
# sound card or a JACK server.
window_shown() {
  local environment display auth
  environment=$(tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null) || return 1
  display=$(sed -n 's/^DISPLAY=//p' <<<"$environment")
  auth=$(sed -n 's/^XAUTHORITY=//p' <<<"$environment")
  [ -n "$display" ] || return 1
  DISPLAY=$display XAUTHORITY=$auth timeout 10 xdotool search --onlyvisible --name '^Hextune$' >/dev/null 2>&1
}

# The launch step's children, "PID NAME" a line, once NAME is among them and READY PID says so.
children_when_ready() {
  local listing pid deadline=$((SECONDS + 90))
  while [ "$SECONDS" -lt "$deadline" ]; do
    child_running "$launch_pid" || fail "the launch step exited early"
    listing=$(ps -o pid=,comm= --ppid "$launch_pid" || true)
    pid=$(awk -v name="$1" '$2 == name { print $1 }' <<<"$listing")
    if [ -n "$pid" ] && "$2" "$pid"; then
      echo "$listing"
      return 0
    fi
    sleep 0.2
  done
  fail "the application did not get ready"
}

# Waits for the launch step to end; its status in $status.
wait_launch() {
  # The launch step gives the application 15 s to quit and its other children 10 s each.
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    child_running "$launch_pid" || break
    sleep 0.1
  done
  child_running "$launch_pid" && fail "the launch step did not end"
  status=0
  wait "$launch_pid" || status=$?
  launch_pid=""
}

# Every process of the listing is gone, and it held the application and all that was expected.
check_all_gone() {
  local listing=$1 name pid info
  for name in $expected "$2"; do
    grep -q " $name\$" <<<"$listing" || fail "the launch step did not start $name: $listing"
  done
  while read -r pid name; do
    # Its pid may already belong to another process: the name tells.
    info=$(ps -o stat=,comm= -p "$pid" 2>/dev/null) && [[ $info != Z* ]] && [[ $info == *" $name" ]] &&
      fail "$name (pid $pid) is still running"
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

# Xvfb resets whenever its last client leaves, and signals each reset to the launch step (SIGUSR1).
echo "== the display resets while the application runs on"
cat >"$work/resetter" <<'APP'
#!/bin/sh
xdotool getdisplaygeometry >/dev/null || exit 9
sleep 1
touch "$(dirname "$0")/resetter.ended"
exit 0
APP
chmod +x "$work/resetter"
start_launch "$work/resetter"
listing=$(children_when_ready resetter true)
wait_launch
[ -e "$work/resetter.ended" ] || fail "the launch step ended (status $status) before the application"
[ "$status" -eq 0 ] || fail "status $status, not the application's 0"
check_all_gone "$listing" resetter

echo "== an application that ignores the stop request"
# sleep under a name of its own: the launch step's own waits are sleeps too.
cp "$(command -v sleep)" "$work/stubborn"
cat >"$work/stubborn-app" <<'APP'
#!/bin/sh
exec env --ignore-signal=HUP --ignore-signal=INT --ignore-signal=TERM "$(dirname "$0")/stubborn" 600
APP
chmod +x "$work/stubborn-app"
start_launch "$work/stubborn-app"
listing=$(children_when_ready stubborn true)
signal_child TERM "$launch_pid"
wait_launch
[ "$status" -eq 137 ] || fail "status $status, not the 137 of an application killed with SIGKILL"
grep -q "still running 15 s after it was asked to stop: killed" "$work/launch.log" \
  || fail "the launch step did not say that it killed the application"
check_all_gone "$listing" stubborn

# A request that reaches the application between its fork and its exec is lost: the launch step asks
# again until it has gone.
echo "== an application that misses the first stop request"
cat >"$work/deaf-app" <<'APP'
#!/bin/sh
requests=0
trap 'requests=$((requests + 1)); [ "$requests" -lt 2 ] || exit 0' TERM
while :; do sleep 0.1; done
APP
chmod +x "$work/deaf-app"
start_launch "$work/deaf-app"
listing=$(children_when_ready deaf-app true)
signal_child TERM "$launch_pid"
wait_launch
[ "$status" -eq 143 ] || fail "status $status, not the 143 of an application that quit on a request by SIGTERM"
check_all_gone "$listing" deaf-app

for sig in TERM INT HUP; do
  echo "== SIG$sig to the launch step"
  start_launch "$app"
  listing=$(children_when_ready Hextune window_shown)
  signal_child "$sig" "$launch_pid"
  wait_launch
  # The application quit in order while its display was still there: one that lost its display
  # first exits with an X error instead, and one killed with status 137.
  expected_status=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$expected_status" ] || fail "status $status, not the $expected_status of a stop request by SIG$sig"
  check_all_gone "$listing" Hextune
  grep -q 'name="filterState"' "$home/.config/Hextune.settings" 2>/dev/null \
    || fail "the application did not save its state on the stop request"
done

echo "== Ctrl-C at the launch step's terminal"
python3 "$here/ctrl_c_at_terminal.py" "$work" "$launch" "$app" || fail "Ctrl-C at the terminal"
echo "PASS"
