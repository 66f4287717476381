#!/usr/bin/env bash
# Builds the door and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build directory (SANITIZED_BUILD_DIR,
# default build-sanitized) and runs the suite.
# Any sanitizer report fails the test it happens in, also inside the door
# binary the tests start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZED_BUILD_DIR:-$top/build-sanitized}
# clang++ builds it, with the fuzzer's coverage as well, so that the fuzz
# targets (fuzz/run.sh with FUZZ_BUILD_DIR set to this directory, as
# tools/test.sh does) come from the same objects; it compiles the door's
# instrumented code several times faster than GCC. Warnings stay warnings
# here: the plain build is the one that CI holds free of them.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLBROOK_TESTS=ON -DQUILLBROOK_SANITIZE=ON \
  -DQUILLBROOK_FUZZ=ON -DQUILLBROOK_WERROR=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
# The suite and the programs it runs, and the fuzz targets; the benchmarks
# are left to the plain build.
cmake --build "$build" --target quillbrook_tests fuzz_targets
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd "$build" && ctest --output-on-failure --no-tests=error -j"$(nproc)"
