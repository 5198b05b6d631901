# Sourced by the launch step and by the test scripts: starting children and stopping them.

# start_child COMMAND [ARG...] starts COMMAND in the background, its pid in $!:
# - in a process group of its own. A Ctrl-C at the terminal then reaches the script alone, which
#   stops its children in its own order. Job control is on for that line only: with it on, bash would
#   hand the terminal to each of the script's foreground commands in turn, and a Ctrl-C would stop
#   just that one;
# - with SIGTERM to come should the script die without stopping it (SIGKILL, say), so that nothing
#   started here outlives it.
start_child() {
  local flags=$-
  set -m
  setpriv --pdeathsig TERM -- "$@" &
  [[ $flags == *m* ]] || set +m
}

# child_running PID: PID is a child of this script's main shell that has not ended. Bash reaps its
# children as they end, and the pid of one reaped may soon belong to another process: only what this
# says is running is ever signalled.
# It reads /proc/PID/stat ("PID (NAME) STATE PPID ...", NAME may hold spaces and parentheses) with
# builtins only, and no command substitution: bash 5.2 drops a trap that a signal starts while it
# parses one ("unexpected EOF while looking for matching `)'"), and the launch step polls this while
# it waits for a stop request.
child_running() {
  local stat rest state ppid
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  rest=${stat##*) }
  state=${rest%% *}
  rest=${rest#* }
  ppid=${rest%% *}
  [ "$ppid" = "$$" ] && [[ $state != [ZX] ]]
}

# signal_child SIGNAL PID sends SIGNAL to PID if it is a running child of this script.
signal_child() {
  child_running "$2" && kill -s "$1" "$2" 2>/dev/null
}

# await_exit PID SECONDS [SIGNAL] waits for a child to end; one still there after SECONDS gets
# SIGKILL, with a line on standard error. With SIGNAL, it sends that at once and again each second:
# a signal that reaches a child between its fork and its exec is lost. It does not reap the child.
await_exit() {
  local pid=$1 limit=$2 repeat=${3:-} i
  for ((i = 0; i < limit * 10; i++)); do
    child_running "$pid" || return 0
    if [ -n "$repeat" ] && ((i % 10 == 0)); then
      signal_child "$repeat" "$pid"
    fi
    sleep 0.1
  done
  child_running "$pid" || return 0
  echo "$(ps -o comm= -p "$pid" 2>/dev/null) (pid $pid) still running ${limit} s after it was asked to stop: killed" >&2
  signal_child KILL "$pid" || true
}

# stop_process PID [SECONDS] stops a child with SIGTERM and reaps it; an empty PID, or one that is no
# longer a running child, is nothing to stop. One still there after SECONDS (10 unless given) gets
# SIGKILL: a JACK client can deadlock in its own SIGTERM handler (jack_metro closes its client there),
# and a JACK server can hang on the way out.
stop_process() {
  local pid=$1 limit=${2:-10}
  [ -n "$pid" ] || return 0
  if signal_child TERM "$pid"; then
    await_exit "$pid" "$limit"
  fi
  wait "$pid" 2>/dev/null || true
}
