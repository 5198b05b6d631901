#!/usr/bin/env bash
# Installs what is needed, builds Hextune with its tests and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
# Editor and application tests need a display: the whole suite runs on a virtual one.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the threads under
# ThreadSanitizer, then every fuzz target: its committed seeds, then a fixed run from a fixed seed.
bash scripts/sanitize.sh
bash scripts/fuzz.sh ci

