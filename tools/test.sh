#!/usr/bin/env bash
# Checks that no folder includes one above it (tools/check_layers.sh), builds
# everything and runs the whole test suite, then the same suite built with
# the sanitizers (tools/test-sanitized.sh, clang++), then runs every fuzz
# target of that same build for a few seconds (fuzz/run.sh), so that none
# of them stops building or working unseen. A machine without GoogleTest
# fails at the configure step, and a suite with no test in it fails too.
# QUILLBROOK_WERROR=ON (set by .ci/run) turns compiler warnings into errors.
# The last line sums up both suites and the fuzz runs; the exit code is 0
# only when every step passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/check_layers.sh"
werror=${QUILLBROOK_WERROR:-OFF}
# Both builds compile their files eight to a unit (CMAKE_UNITY_BUILD), which
# keeps the whole run short on a machine of two cores; so two files of one
# folder must not give their unnamed helpers the same name.
cmake -S "$top" -B "$top/build" -G Ninja -DQUILLBROOK_TESTS=ON -DQUILLBROOK_WERROR="$werror" \
  -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build "$top/build"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=0

# One suite's counts from ctest's result lines ("12/471 Test #12: name ...
# Passed"), or that it did not run.
suite_counts() {
  local log=$1 label=$2 results passed skipped notrun others
  results=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" || true)
  if [ -z "$results" ]; then
    echo "did not run ($label)"
    return
  fi
  passed=$(grep -cE ' Passed +[0-9.]+ sec$' <<<"$results" || true)
  skipped=$(grep -c '\*\*\*Skipped' <<<"$results" || true)
  notrun=$(grep -c '\*\*\*Not Run' <<<"$results" || true)
  others=$(($(wc -l <<<"$results") - passed - skipped - notrun))
  local text="$passed passed, $others failed"
  [ "$skipped" -eq 0 ] || text+=", $skipped skipped"
  [ "$notrun" -eq 0 ] || text+=", $notrun not run"
  echo "$text ($label)"
}

(cd "$top/build" && ctest --output-on-failure --no-tests=error -j"$(nproc)") 2>&1 | tee "$logs/suite" || failed=1
# The fuzz targets come from the sanitized build.
sanitized=${SANITIZED_BUILD_DIR:-$top/build-sanitized}
SANITIZED_BUILD_DIR=$sanitized "$top/tools/test-sanitized.sh" 2>&1 | tee "$logs/sanitized" || failed=1
FUZZ_BUILD_DIR=$sanitized "$top/fuzz/run.sh" 3 2>&1 | tee "$logs/fuzz" || failed=1

fuzz_ok=$(grep -c ' ok$' "$logs/fuzz" || true)
fuzz_failed=$(grep -c ' FAILED (see ' "$logs/fuzz" || true)
if [ $((fuzz_ok + fuzz_failed)) -eq 0 ]; then
  fuzz="fuzz targets did not run"
else
  fuzz="$fuzz_ok fuzz targets ran clean, $fuzz_failed failed"
fi
echo "quillbrook tests: $(suite_counts "$logs/suite" suite), $(suite_counts "$logs/sanitized" sanitized), $fuzz"
exit "$failed"
