#!/bin/sh
# Runs a test binary on the display it is given, or on a virtual one of its own when there is none:
# the editor tests open real top-level windows.
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
