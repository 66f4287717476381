#!/usr/bin/env bash
# Builds the door, writes a fresh sample BBS home (uploads dated today and
# yesterday) and runs the door on it for node 1 in local mode.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
cmake --build "$top/build" --target quillbrook make_bbs_home >/dev/null
home="$top/demo-home"
rm -rf "$home"
"$top/build/make_bbs_home" "$home" 1
cd "$home/DOOR"
QUILLBROOK_DRIVE_C="$home" PCEXPRESS='C:\BBS' "$top/build/quillbrook" -N1 "$@"
