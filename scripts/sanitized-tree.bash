# Sourced by sanitize.sh and fuzz.sh: the one sanitized tree that serves both the sanitizer suite and
# the fuzz targets. clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# hooks, so JUCE is compiled once for both.

asan_tree=build-asan

configure_asan_tree() {
  # A tree last configured with another compiler (g++) keeps it in its cache, and CMake's switch to
  # clang then fails once with misleading errors: such a tree starts afresh.
  local cached_cxx
  cached_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$asan_tree/CMakeCache.txt" 2>/dev/null || true)
  case "${cached_cxx##*/}" in
    '' | clang++ | clang++-*) ;;
    *) rm -rf "$asan_tree/CMakeCache.txt" "$asan_tree/CMakeFiles" ;;
  esac
  # Line tables are enough for symbolized reports and keep the compiler's memory in bounds.
  cmake -S . -B "$asan_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DHEXTUNE_SANITIZE=address,undefined -DHEXTUNE_BUILD_FUZZ=ON -DHEXTUNE_BUILD_BENCH=OFF
}

# Sanitized JUCE modules take up to 2 GB each to compile: as many jobs as the memory allows.
sanitized_jobs() {
  local per_job_gb=${1:-2} avail_gb jobs
  avail_gb=$(awk '/MemAvailable/ { print int($2 / 1048576) }' /proc/meminfo)
  jobs=$(( avail_gb / per_job_gb ))
  [ "$jobs" -ge 1 ] || jobs=1
  [ "$jobs" -le "$(nproc)" ] || jobs=$(nproc)
  echo "$jobs"
}

# The editor, application and layout tests need a display.
on_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}
