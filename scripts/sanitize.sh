#!/usr/bin/env bash
# Sanitizer runs, after the main suite: the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (the tree the fuzz targets share), then the
# audio/message-thread concurrency test built with ThreadSanitizer in build-tsan.
# Either half alone: "sanitize.sh asan" or "sanitize.sh tsan".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
source scripts/sanitized-tree.bash

what=${1:-all}
supp="$here/scripts/sanitizers"

run_asan() {
  configure_asan_tree
  cmake --build "$asan_tree" -j "$(sanitized_jobs 2)"
  # JUCE unloads libXcursor at shut-down while the library's globals still hold its cursor-theme
  # allocations, which then look leaked; preloaded, it stays mapped and its memory reachable.
  LD_PRELOAD=libXcursor.so.1 \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0" \
  LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    on_display ctest --test-dir "$asan_tree" --output-on-failure -j "$(nproc)" --timeout 900
}

run_tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    -DHEXTUNE_SANITIZE=thread -DHEXTUNE_BUILD_BENCH=OFF
  # g++ with ThreadSanitizer takes about 3 GB for the largest JUCE modules.
  cmake --build build-tsan -j "$(sanitized_jobs 3)" --target hextune_concurrency_test
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp" \
    on_display build-tsan/tests/robustness/hextune_concurrency_test
}

case "$what" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [all|asan|tsan]" >&2; exit 2 ;;
esac
