#!/usr/bin/env bash
# Builds the door and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build directory and runs the suite.
# Any sanitizer report fails the test it happens in, also inside the door
# binary the tests start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZED_BUILD_DIR:-$top/build-asan}
# Warnings stay warnings here, since the sanitizers' instrumentation can
# make GCC see faults that are not there; the plain build is the one that CI
# holds free of warnings. The known ones (inside <regex>) are silenced where
# they arise, in tests/support/std_regex.h, so a passing run shows none.
cmake -S "$top" -B "$build" -G Ninja -DQUILLBROOK_TESTS=ON -DQUILLBROOK_SANITIZE=ON \
  -DQUILLBROOK_WERROR=OFF >/dev/null
# The suite and the programs it runs; the benchmarks are left to the plain
# build.
cmake --build "$build" --target quillbrook_tests
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd "$build" && ctest --output-on-failure --no-tests=error -j"$(nproc)"
