# Sourced by the launch step and by the test scripts.
# stop_process PID [SECONDS] stops a child with SIGTERM and reaps it; an empty PID is nothing to stop.
# One still there after SECONDS (10 unless given) gets SIGKILL, with a line on standard error: a JACK
# client can deadlock in its own SIGTERM handler (jack_metro closes its client there), and a JACK
# server can hang on the way out.
stop_process() {
  local pid=$1 limit=${2:-10} i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < limit * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$(ps -o comm= -p "$pid" 2>/dev/null) (pid $pid) ignored SIGTERM for ${limit} s: killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
