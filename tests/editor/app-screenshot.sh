#!/usr/bin/env bash
# Starts the built application on a virtual display of its own, saves a screenshot of the screen,
# then clicks the logo and the "I/O" button and checks that the About window and the shell's
# "Audio/MIDI Settings" dialog open (each shown in a further screenshot). Usage: app-screenshot.sh APP OUTPUT.png
set -euo pipefail
app=$1
out=$2

# A home of its own, so the run neither reads nor writes the user's settings file.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME=$home xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$app" "$out" <<'SCRIPT'
set -euo pipefail
app=$1
out=$2

"$app" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Hextune$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "the Hextune window did not appear" >&2
    exit 1
fi

# Let the read-outs and images settle before the picture. The switch to the native title bar
# makes a new X window, so the window is looked up again afterwards.
sleep 2
window=$(xdotool search --onlyvisible --name '^Hextune$' | head -n 1)
import -window root "$out"
echo "screenshot: $out"

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
if [ "$WIDTH" -ne 800 ] || [ "$HEIGHT" -lt 400 ]; then
    echo "expected an 800-pixel-wide window at least 400 high" >&2
    exit 1
fi

offset=$((HEIGHT - 400))

# The logo is a button too: it opens the About window.
xdotool mousemove "$((X + 100))" "$((Y + offset + 25))" click 1
about=""
for _ in $(seq 1 50); do
    about=$(xdotool search --onlyvisible --name '^About Hextune$' 2>/dev/null | head -n 1 || true)
    [ -n "$about" ] && break
    sleep 0.1
done
if [ -z "$about" ]; then
    echo "the logo did not open the About window" >&2
    exit 1
fi
sleep 0.5
import -window root "${out%.png}-about.png"
echo "about window: ${out%.png}-about.png"

# "I/O" is the upper button of the header's right-hand column: right of the switches
# (x 580 to 800 holds the spacers and the column), within the top 50 of the 70-pixel header.
# Its window may carry the muted-input notice above the editor, which moves it down.
xdotool mousemove "$((X + 760))" "$((Y + offset + 15))" click 1

dialog=""
for _ in $(seq 1 50); do
    dialog=$(xdotool search --onlyvisible --name '^Audio/MIDI Settings$' 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
done
if [ -z "$dialog" ]; then
    echo "\"I/O\" did not open the Audio/MIDI Settings dialog" >&2
    import -window root "${out%.png}-settings.png" || true
    exit 1
fi
sleep 1
import -window root "${out%.png}-settings.png"
echo "settings dialog: ${out%.png}-settings.png"
SCRIPT
