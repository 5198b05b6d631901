#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) in
# build-fuzz and runs every target at once for a bounded time, starting from the seed corpora in
# fuzz/corpus/<target>/. Usage: fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

seconds=${1:-60}
shift || true
jobs=$(nproc)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DHEXTUNE_SANITIZE=address,undefined -DHEXTUNE_BUILD_FUZZ=ON \
  -DHEXTUNE_BUILD_TESTS=OFF -DHEXTUNE_BUILD_BENCH=OFF

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^ *hextune_add_\(juce_\)\{0,1\}fuzzer(\(fuzz_[a-z_]*\).*/\2/p' fuzz/CMakeLists.txt)
fi

cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/artifacts

pids=()
for t in "${targets[@]}"; do
  # New inputs go to a working corpus in the build folder; the repository's seeds are only read.
  mkdir -p "build-fuzz/corpus/$t"
  seeds="fuzz/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  fuzz_display=()
  [ "$t" = fuzz_layout ] && [ -z "${DISPLAY:-}" ] && fuzz_display=(xvfb-run -a -s "-screen 0 1024x768x24")
  "${fuzz_display[@]}" "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" "${dict[@]}" \
    "build-fuzz/corpus/$t" $seeds > "build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/${targets[$i]}.log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "fuzz ${targets[$i]}: FAILED, see build-fuzz/${targets[$i]}.log" >&2
    tail -n 40 "build-fuzz/${targets[$i]}.log" >&2
    failed=1
  fi
done
exit $failed
