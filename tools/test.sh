#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the same suite built
# with the sanitizers (tools/test-sanitized.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -G Ninja -DQUILLBROOK_TESTS=ON >/dev/null
cmake --build "$top/build"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)")
"$top/tools/test-sanitized.sh"
