#!/usr/bin/env bash
# Builds the benchmarks in Release in their own build directory and runs them
# side by side, each figure with its yardstick as a ratio:
#   the tally against plain code making the same system calls (throughput
#   and peak memory), the console emulation against libvterm, and the
#   processor used while the door waits at its pause against one core.
# BENCH_BUILD_DIR picks the build directory (default build-bench).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quillbrook tally_bench tally_baseline console_bench wait_cpu_bench \
  colour_codes_bench dos_name_lookup >/dev/null
bench="$build/bench"

# The last line of a tally run: records per second and peak KiB.
figures() { awk '/records:/ { rate = $5; memory = $(NF - 1) } END { print rate, memory }'; }

echo "== tally: the door against plain system calls (100,000 records)"
door_out=$("$bench/tally_bench")
base_out=$("$bench/tally_baseline")
echo "door:     $(echo "$door_out" | tail -n 1)"
echo "baseline: $(echo "$base_out" | tail -n 1)"
read -r door_rate door_kib < <(echo "$door_out" | figures)
read -r base_rate base_kib < <(echo "$base_out" | figures)
awk -v d="$door_rate" -v b="$base_rate" -v dm="$door_kib" -v bm="$base_kib" \
  'BEGIN { printf "ratio door / baseline: throughput %.2f, peak memory %.2f\n", d / b, dm / bm }'

echo
echo "== console emulation against libvterm"
"$bench/console_bench"

echo
echo "== processor use while waiting at the pause"
"$bench/wait_cpu_bench"

echo
echo "== colour-code passes"
"$bench/colour_codes_bench"

echo
echo "== DOS name lookups in a large directory"
"$bench/dos_name_lookup"
