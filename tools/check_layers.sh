#!/usr/bin/env bash
# Fails when a file under src/ includes a folder above its own. The folders,
# lowest first:
#   platform < console < door < output < input < call < sysop < report < main
# The service folders under platform (line, files, screen, keyboard, system,
# ...) are one level. The door's main right under src/ (main.cpp) is the main
# level. The node monitor's program (monitor: its main and its parts) stands
# beside the door on the machine alone: it includes platform only, and no
# other folder includes it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"

level() {
  case "$1" in
    platform) echo 0 ;;
    console) echo 1 ;;
    door) echo 2 ;;
    output) echo 3 ;;
    input) echo 4 ;;
    call) echo 5 ;;
    sysop) echo 6 ;;
    report) echo 7 ;;
    main) echo 8 ;;
    monitor) echo 1 ;;
    *) echo "" ;;
  esac
}

# A program of its own beside the door.
apart() { [ "$1" = monitor ]; }

# Includes that are known to point up, "file -> included folder/file", until
# the code that removes them lands.
known=(
)

status=0
seen=()
while IFS= read -r file; do
  folder=${file%%/*}
  # A file right under src/ is a program's main (the door's, the monitor's).
  [ "$file" = "${file##*/}" ] && folder=main
  own=$(level "$folder")
  if [ -z "$own" ]; then
    echo "check_layers: $file is in a folder outside the order" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    into=${included%%/*}
    target=$(level "$into")
    [ -z "$target" ] && continue
    if [ "$into" != "$folder" ] && { apart "$into" || { apart "$folder" && [ "$into" != platform ]; }; }; then
      echo "check_layers: $file -> $included: the monitor program and the door share platform alone" >&2
      status=1
      continue
    fi
    if [ "$target" -gt "$own" ]; then
      entry="$file -> $included"
      if printf '%s\n' "${known[@]}" | grep -qxF -- "$entry"; then
        seen+=("$entry")
        continue
      fi
      echo "check_layers: $entry: $folder includes a folder above it" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort)
for entry in "${known[@]}"; do
  if ! printf '%s\n' "${seen[@]}" | grep -qxF -- "$entry"; then
    echo "check_layers: $entry is gone: take it off the known list" >&2
    status=1
  fi
done
exit $status
