#!/usr/bin/env bash
# Checks that no folder includes one above it (tools/check_layers.sh), builds
# everything and runs the whole test suite, then the same suite built with
# the sanitizers (tools/test-sanitized.sh), then builds every fuzz target
# with clang++ and runs each for a few seconds (fuzz/run.sh), so that none
# of them stops building unseen. A machine without GoogleTest fails at the
# configure step, and a suite with no test in it fails too.
# QUILLBROOK_WERROR=ON (set by .ci/run) turns compiler warnings into errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/check_layers.sh"
werror=${QUILLBROOK_WERROR:-OFF}
cmake -S "$top" -B "$top/build" -G Ninja -DQUILLBROOK_TESTS=ON -DQUILLBROOK_WERROR="$werror" >/dev/null
cmake --build "$top/build"
(cd "$top/build" && ctest --output-on-failure --no-tests=error -j"$(nproc)")
"$top/tools/test-sanitized.sh"
"$top/fuzz/run.sh" 3
