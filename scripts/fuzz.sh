#!/usr/bin/env bash
# The libFuzzer targets, built in the sanitized tree (build-asan) and run all at once.
#
#   fuzz.sh ci [target ...]       what the test command runs: every target replays its committed seeds
#                                 (fuzz/corpus/<target>/), then fuzzes with a fixed seed for a fixed
#                                 number of inputs from a fresh working corpus, steered only by what
#                                 does not vary from run to run; the same commit always fuzzes the
#                                 same inputs.
#   fuzz.sh SECONDS [target ...]  open-ended fuzzing by hand: random seeds, a working corpus that
#                                 grows from run to run in build-asan/fuzz-corpus/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
source scripts/sanitized-tree.bash

mode=${1:-ci}
shift || true
case "$mode" in
  ci) ;;
  ''|*[!0-9]*) echo "usage: $0 ci|SECONDS [target ...]" >&2; exit 2 ;;
esac

# Inputs per target in CI: about a minute each on a 15-core machine with the four targets side by side.
declare -A ci_runs=(
  [fuzz_block_compute]=1500
  [fuzz_state]=40000
  [fuzz_resources]=20000000
  [fuzz_layout]=4000
)
ci_seed=20261219

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^ *hextune_add_\(juce_\)\{0,1\}fuzzer(\(fuzz_[a-z_]*\).*/\2/p' fuzz/CMakeLists.txt)
fi

configure_asan_tree >/dev/null
cmake --build "$asan_tree" -j "$(sanitized_jobs 2)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
artifacts="$asan_tree/fuzz-artifacts"
mkdir -p "$artifacts"

# Coverage depends on heap addresses (pointer hashing, alignment paths), so a fixed seed repeats
# itself only with address randomisation off. Hit counts vary with timing inside JUCE, so CI runs
# steer by the edges reached alone (-use_counters=0).
fixed_addresses=(setarch -R)
if ! setarch -R true 2>/dev/null; then
  echo "fuzz: cannot turn address randomisation off here; fixed-seed runs may drift" >&2
  fixed_addresses=()
fi

run_target() {
  local t=$1
  local bin="$asan_tree/fuzz/$t" seeds="fuzz/corpus/$t" log="$asan_tree/$t.log"
  local display=() dict=()
  [ "$t" = fuzz_layout ] && [ -z "${DISPLAY:-}" ] && display=(xvfb-run -a -s "-screen 0 1024x768x24")
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  local common=(-timeout=60 -rss_limit_mb=4096 -artifact_prefix="$artifacts/$t-")
  [ -d "$seeds" ] || seeds=""

  if [ "$mode" = ci ]; then
    local work="$asan_tree/fuzz-ci/$t"
    rm -rf "$work"
    mkdir -p "$work"
    {
      if [ -n "$seeds" ]; then
        echo "== replay of $seeds"
        "${display[@]}" "$bin" "${common[@]}" "$seeds"/*
      fi
      echo "== ${ci_runs[$t]} inputs from seed $ci_seed"
      "${display[@]}" "${fixed_addresses[@]}" "$bin" "${common[@]}" "${dict[@]}" -seed="$ci_seed" -use_counters=0 \
        -runs="${ci_runs[$t]}" -reload=0 -print_final_stats=1 "$work" ${seeds:+"$seeds"}
    } >"$log" 2>&1
  else
    local work="$asan_tree/fuzz-corpus/$t"
    mkdir -p "$work"
    "${display[@]}" "$bin" "${common[@]}" "${dict[@]}" -max_total_time="$mode" -print_final_stats=1 \
      "$work" ${seeds:+"$seeds"} >"$log" 2>&1
  fi
}

pids=()
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $t: clean, $(grep -E '^#[0-9]+[[:space:]]+DONE' "$asan_tree/$t.log" | tail -n 1 | tr -s '\t ' ' ')"
  else
    echo "fuzz $t: FAILED, see $asan_tree/$t.log" >&2
    tail -n 40 "$asan_tree/$t.log" >&2
    failed=1
  fi
done
exit $failed
