#!/usr/bin/env bash
# Builds the door, writes a fresh sample BBS home (uploads dated today and
# yesterday) and runs the door on it for node 1 in local mode. The door
# shows its local screen on the terminal and waits there for a key, so the
# demo needs a terminal as standard input and output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: needs a terminal (standard input and output): the door waits for a key at its end" \
    "and would wait for the inactivity limit here; run tools/demo.sh from a terminal" >&2
  exit 1
fi
# The door's local screen is 80x25; a smaller terminal shows the status bar
# and, below it, the rows of the door's window around the cursor.
read -r rows columns < <(stty size 2>/dev/null || echo "25 80")
if [ "${rows:-25}" -lt 25 ] || [ "${columns:-80}" -lt 80 ]; then
  echo "demo: this terminal is ${columns}x${rows}, smaller than the door's local screen of 80x25:" \
    "the status bar and the row of the cursor stay in view and the rest of the door's window moves up" \
    "as the report fills it$([ "${columns:-80}" -lt 80 ] && echo ", and the columns from $((columns + 1)) on are cut off");" \
    "a terminal of 80x25 or more shows the whole screen"
fi
echo "demo: configuring the build in build/"
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null
echo "demo: building quillbrook and make_bbs_home (the first build takes a minute)"
cmake --build "$top/build" --target quillbrook make_bbs_home
home="$top/demo-home"
echo "demo: writing a sample BBS home in demo-home/"
rm -rf "$home"
"$top/build/make_bbs_home" "$home" 1
echo "demo: running the door for node 1 in demo-home/DOOR"
cd "$home/DOOR"
QUILLBROOK_DRIVE_C="$home" PCEXPRESS='C:\BBS' "$top/build/quillbrook" -N1 "$@"
