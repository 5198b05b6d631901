#!/usr/bin/env python3
"""Ctrl-C typed at the terminal of the launch step, at moments from its first instant to after the
application has started: each time the run ends with the status of a command stopped by SIGINT and
leaves nothing of it running.

Usage: ctrl_c_at_terminal.py WORK_DIR LAUNCH APP
"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

# Seconds after the start: while JACK's dummy driver, the display or the application start.
START_UP_MOMENTS = [0.05, 0.15, 0.3, 0.6, 1.0, 2.0]
# Seconds after the launch step says it starts the application.
AFTER_START = 3.0
# Start-up and stop: the launch step gives the application 15 s to quit and each other child 10 s.
END_WITHIN = 120.0
# After the launch step has ended, for what is on its way out to go.
LEFT_AFTER = 2.0


def session_processes(session):
    """The session's running processes but its leader, as (pid, what) pairs. One that has ended
    may wait a while to be reaped by init: it is not running."""
    listing = subprocess.run(["ps", "-o", "pid=,stat=,args=", "-s", str(session)],
                             capture_output=True, text=True, check=False).stdout
    rows = [line.split(None, 2) for line in listing.splitlines() if line.strip()]
    return [(int(row[0]), row[-1]) for row in rows
            if int(row[0]) != session and not row[1].startswith("Z")]


def left_in_session(session):
    """What is still in the session a while after its leader ended: one on its way out (a child
    between fork and exec, say) is not left behind."""
    deadline = time.monotonic() + LEFT_AFTER
    while True:
        left = session_processes(session)
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


def run_once(work, launch, app, moment, after_start):
    """Returns None when the run ended as it should, else what went wrong."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
    env["HOME"] = tempfile.mkdtemp(dir=work, prefix="home.")
    pid, master = pty.fork()
    if pid == 0:
        os.execvpe("bash", ["bash", launch, app], env)

    output = b""
    started = time.monotonic()
    due = None if after_start else started + moment
    sent = False
    while time.monotonic() < started + END_WITHIN:
        if due is None and b"Starting " in output:
            due = time.monotonic() + moment
        if not sent and due is not None and time.monotonic() >= due:
            os.write(master, b"\x03")
            sent = True
        ready, _, _ = select.select([master], [], [], 0.01)
        if ready:
            try:
                output += os.read(master, 65536)
            except OSError:
                pass
        # Left unreaped: while the launch step's pid is taken, no other process can have its session.
        if os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
            break
    os.close(master)

    ended = os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
    left = left_in_session(pid) if ended else session_processes(pid)
    for child, _ in left:
        try:
            os.kill(child, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if not ended:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    if not ended:
        problem = "the launch step did not end"
    elif left:
        problem = "still running: " + ", ".join(f"{what} (pid {child})" for child, what in left)
    elif not sent:
        problem = "the launch step ended before Ctrl-C"
    elif os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT:
        # The first instant, before the script had its handlers.
        problem = None
    elif os.WIFEXITED(status) and os.WEXITSTATUS(status) == 128 + signal.SIGINT:
        problem = None
    else:
        problem = f"wait status {status:#x}, not a stop by SIGINT"
    if problem:
        lines = [l for l in output.decode(errors="replace").splitlines() if not l.startswith("ERROR : ")]
        return problem + "\n  " + "\n  ".join(lines[-15:])
    return None


def main():
    work, launch, app = sys.argv[1:4]
    rounds = [(m, False) for m in START_UP_MOMENTS] + [(AFTER_START, True)]
    failed = 0
    for moment, after_start in rounds:
        when = f"{moment} s after the application started" if after_start else f"{moment} s after the start"
        problem = run_once(work, launch, app, moment, after_start)
        print(f"Ctrl-C {when}: {problem or 'stopped, nothing left'}", flush=True)
        failed += problem is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
