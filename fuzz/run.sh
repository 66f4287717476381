#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ in their own build directory and
# runs each for a fixed time, printing its executions and coverage.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default 60 s, every target)
# FUZZ_BUILD_DIR picks the build directory, FUZZ_JOBS how many targets run at
# once (default 2). New inputs go to a scratch copy of the seed corpus;
# crashes are kept in the build directory's fuzz/crashes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${FUZZ_JOBS:-2}

cmake -S "$top" -B "$build" -G Ninja -DQUILLBROOK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$top"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

crashes="$build/fuzz/crashes"
logs="$build/fuzz/logs"
mkdir -p "$crashes" "$logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local target=$1
  local corpus="$work/$target"
  mkdir -p "$corpus"
  cp -r "$top/fuzz/corpus/$target/." "$corpus/" 2>/dev/null || true
  local dict=()
  [ -f "$top/fuzz/$target.dict" ] && dict=(-dict="$top/fuzz/$target.dict")
  local status=0 started=$SECONDS
  (cd "$work" && "$build/fuzz/$target" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/$target-" >"$logs/$target.log" 2>&1) || status=$?
  local runs cov took=$((SECONDS - started))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$target.log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$logs/$target.log" | tail -1 | grep -o '[0-9]*' || true)
  if [ "$status" -eq 0 ]; then
    printf '%-20s %6ss  %12s executions  coverage %6s edges  ok\n' "$target" "$took" "${runs:-?}" "${cov:-?}"
  else
    printf '%-20s %6ss  %12s executions  coverage %6s edges  FAILED (see %s)\n' \
      "$target" "$took" "${runs:-?}" "${cov:-?}" "$logs/$target.log"
  fi
  return "$status"
}

failed=0
running=0
pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
