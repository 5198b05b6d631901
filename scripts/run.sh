#!/usr/bin/env bash
# Installs what is needed, builds Hextune and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target Hextune_Standalone

app=build/app/Hextune_artefacts/Release/Standalone/Hextune
echo "Starting $app"
if [ -n "${DISPLAY:-}" ]; then
  exec "$app" "$@"
else
  # No display: run it on a virtual one.
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$app" "$@"
fi
