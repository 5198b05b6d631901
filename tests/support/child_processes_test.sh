#!/usr/bin/env bash
# The launch step's and the test scripts' children: start_child gives each a process group of its own
# and makes it go with the script, stop_process stops a running child (with SIGKILL for one that
# ignores SIGTERM) and never signals a pid that is not a running child of the script: once bash has
# reaped a child, its pid may belong to any other process on the machine.
set -euo pipefail
# shellcheck source=../../scripts/child-processes.bash
source "$(dirname "$0")/../../scripts/child-processes.bash"
work=$(mktemp -d)
others=()
cleanup() {
  local pid
  for pid in "${others[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# sleep under a name of its own, so that a stray one shows.
cp "$(command -v sleep)" "$work/napper"
# A napper that runs: one that has ended may wait a while to be reaped by init.
napping() {
  local info
  info=$(ps -o stat=,comm= -p "$1" 2>/dev/null) && [[ $info != Z* ]] && [[ $info == *napper ]]
}

echo "== a pid that is not a child of the script is left alone"
# Started by another shell, as the pid of a child that bash has reaped may be by now.
bash -c "\"$work/napper\" 30 & echo \$! >\"$work/other\""
other=$(cat "$work/other")
others+=("$other")
child_running "$other" && fail "another shell's process counts as a child"
stop_process "$other" 1
signal_child TERM "$other" && fail "signal_child signalled another shell's process"
napping "$other" || fail "another shell's process was stopped"

echo "== a running child is stopped and reaped; a reaped one is nothing to stop"
start_child "$work/napper" 30
child=$!
child_running "$child" || fail "a running child does not count as one"
[ "$(ps -o pgid= -p "$child" | tr -d ' ')" = "$child" ] || fail "the child shares the script's process group"
stop_process "$child"
child_running "$child" && fail "the child is still running"
stop_process "$child"

echo "== a child that ignores SIGTERM is killed after its time, with a line on standard error"
start_child env --ignore-signal=TERM "$work/napper" 30
child=$!
sleep 0.2
stop_process "$child" 1 2>"$work/stderr"
child_running "$child" && fail "the child that ignores SIGTERM is still running"
grep -q "napper (pid $child) still running 1 s after it was asked to stop: killed" "$work/stderr" \
  || fail "no word of the kill: $(cat "$work/stderr")"

echo "== a child goes with its script when the script is killed"
bash -c "source \"$(dirname "$0")/../../scripts/child-processes.bash\"; start_child \"$work/napper\" 30;
  echo \$! >\"$work/orphan\"; sleep 30" &
script=$!
for _ in $(seq 50); do [ -s "$work/orphan" ] && break; sleep 0.1; done
orphan=$(cat "$work/orphan")
others+=("$orphan")
kill -KILL "$script"
wait "$script" 2>/dev/null || true
for _ in $(seq 50); do napping "$orphan" || break; sleep 0.1; done
napping "$orphan" && fail "the child outlived its killed script"
echo "PASS"
