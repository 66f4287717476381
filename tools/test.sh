#!/usr/bin/env bash
# Checks that no folder includes one above it (tools/check_layers.sh), builds
# everything and runs the whole test suite, then the same suite built with
# the sanitizers (tools/test-sanitized.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/check_layers.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DQUILLBROOK_TESTS=ON >/dev/null
cmake --build "$top/build"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)")
"$top/tools/test-sanitized.sh"
