#!/usr/bin/env bash
# Sanitizer runs, after the main suite: the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan, then the audio/message-thread concurrency test built with
# ThreadSanitizer in build-tsan. Either half alone: "sanitize.sh asan" or "sanitize.sh tsan".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

what=${1:-all}
# Sanitized JUCE modules take gigabytes each to compile: as many jobs as the memory allows.
avail_gb=$(awk '/MemAvailable/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(( avail_gb / 3 ))
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$(nproc)" ] || jobs=$(nproc)
# Line tables are enough for symbolized reports and keep the compiler's memory in bounds.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
       "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
supp="$here/scripts/sanitizers"

# The editor and application tests need a display.
on_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

run_asan() {
  cmake -S . -B build-asan -G Ninja "${flags[@]}" \
    -DHEXTUNE_SANITIZE=address,undefined -DHEXTUNE_BUILD_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  # JUCE unloads libXcursor at shut-down while the library's globals still hold its cursor-theme
  # allocations, which then look leaked; preloaded, it stays mapped and its memory reachable.
  export LD_PRELOAD=libXcursor.so.1
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  on_display ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
}

run_tsan() {
  cmake -S . -B build-tsan -G Ninja "${flags[@]}" \
    -DHEXTUNE_SANITIZE=thread -DHEXTUNE_BUILD_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target hextune_concurrency_test
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  on_display build-tsan/tests/robustness/hextune_concurrency_test
}

case "$what" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [all|asan|tsan]" >&2; exit 2 ;;
esac
