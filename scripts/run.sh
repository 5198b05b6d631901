#!/usr/bin/env bash
# Installs what is needed, builds Hextune and starts it (scripts/launch.sh): on a virtual display
# when there is no DISPLAY, and on JACK's dummy driver when the machine has neither a sound card nor
# a JACK server. Arguments go to the application; its status is the script's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target Hextune_Standalone

# The launch step in this process: a signal sent to run.sh reaches it.
exec bash scripts/launch.sh build/app/Hextune_artefacts/Release/Standalone/Hextune "$@"
