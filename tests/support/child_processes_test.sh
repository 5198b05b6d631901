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

# bash 5.2 drops a trap that a signal starts while it parses a command substitution: the launch step
# polls child_running while it waits for a stop request, so a request there must never be lost.
echo "== a storm of stop signals while the script checks its children: every trap runs"
cat >"$work/checker" <<'SH'
source "$1"
traps=0
trap 'traps=$((traps + 1))' INT HUP TERM
start_child "$2" 60
napper=$!
while [ ! -e "$3" ]; do child_running "$napper" || exit 3; done
stop_process "$napper"
echo "$traps"
SH
start_child bash "$work/checker" "$(dirname "$0")/../../scripts/child-processes.bash" "$work/napper" \
  "$work/storm-over" >"$work/storm-count" 2>"$work/storm-errors"
checker=$!
sleep 0.5
names=(INT HUP TERM)
for ((i = 0; i < 3000; i++)); do
  kill -s "${names[i % 3]}" "$checker" 2>/dev/null || fail "the checking script ended early"
  sleep 0.001
done
touch "$work/storm-over"
# A shell whose parser a lost trap has left astray can also loop for ever.
await_exit "$checker" 10 2>"$work/storm-await"
[ ! -s "$work/storm-await" ] || fail "the checking script hangs: $(cat "$work/storm-errors")"
status=0
wait "$checker" || status=$?
[ "$status" -eq 0 ] || fail "the checking script ended with status $status: $(cat "$work/storm-errors")"
[ ! -s "$work/storm-errors" ] || fail "traps went wrong: $(sort "$work/storm-errors" | uniq -c)"
echo "$(cat "$work/storm-count") traps ran for 3000 signals, none lost to an error"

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
