#!/usr/bin/env bash
# Fails when an include points up the order, or when modules (a .cpp with its
# .h) or folders include each other round in a loop. The folders of src,
# lowest first:
#   platform < console, records < door < output < input < call < sysop < report < main
# (folders of one rank do not include each other) and the machine's services under platform in an order of their own:
#   system < screen < files, keyboard, line < monitor, transfer
# (services of one rank do not include each other). The door's main right
# under src (main.cpp) is the main level. The node monitor's program stands
# beside the door on the machine alone, in two folders of its own:
#   platform < web < monitor
# its web view (web) includes platform only, the program (monitor: its main
# and its parts) platform and web, and only they and their tests include
# them. The build
# holds the same order: each folder is a library linking only the ones below
# (CMakeLists.txt).
#
# Beside src:
#   tests/X        a test of the folder X includes X and below, the tests'
#                  own helpers of X and below, the test kit (tests/support)
#                  and the home builder (tools/bbs_home) the kit is built on
#   tests/support  the test kit: any folder of the door, the home builder
#   tools          the home builder, the home checker and their programs
#                  stand with main: any folder of the door, and tools
#   bench, fuzz    programs at the main level: any folder of the door, the
#                  test kit, the home builder and their own folder
# Nothing in src includes a file outside it, and nothing outside tests
# includes a test's own files. Includes are found as the compiler finds them:
# a quoted name next to the file first, then (quoted or in angle brackets)
# under src, tests and tools; a name found in none of them (the system's, the
# build's) is none of the check's business.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

declare -A level=(
  [platform/system]=0 [platform/screen]=1
  [platform/files]=2 [platform/keyboard]=2 [platform/line]=2
  [platform/monitor]=3 [platform/transfer]=3
  [console]=4 [records]=4 [door]=5 [output]=6 [input]=7 [call]=8 [sysop]=9 [report]=10
  [main]=11 [tools]=11
  [web]=4 [monitor]=5
)
# The folders of the program of its own beside the door.
apart=" web monitor "
is_apart() { [[ $apart == *" $1 "* ]]; }

# Includes that are known to point up, "file -> included file", until the
# code that removes them lands.
known=(
)

# The zone (src, tests, kit, tools, bench, fuzz) and folder of a path.
place() {
  local path=$1 rest
  zone=${path%%/*}
  rest=${path#*/}
  folder=""
  case $zone in
    src | tests)
      if [ "$zone" = tests ] && [ "${rest%%/*}" = support ]; then
        zone=kit
      elif [ "$rest" = "${rest##*/}" ]; then
        [ "$zone" = src ] && folder=main
      elif [ "${rest%%/*}" = platform ]; then
        rest=${rest#platform/}
        [ "$rest" != "${rest##*/}" ] && folder=platform/${rest%%/*}
      else
        folder=${rest%%/*}
      fi
      ;;
    tools)
      folder=tools
      [ "$rest" != "${rest##*/}" ] && folder=tools/${rest%%/*}
      ;;
  esac
  return 0
}

# Whether a file of folder $1 may include one of folder $2.
below() {
  [ "$1" = "$2" ] && return 0
  if is_apart "$1"; then
    [ "${2%%/*}" = platform ] || { is_apart "$2" && [ "${level[$2]}" -lt "${level[$1]}" ]; }
    return
  fi
  ! is_apart "$2" && [ "${level[$2]}" -lt "${level[$1]}" ]
}

# "a/./b/../c" as "a/c"; empty when it climbs out of the project.
normalise() {
  local part
  local -a parts out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..)
        if [ ${#out[@]} -eq 0 ]; then
          norm=""
          return
        fi
        unset 'out[-1]'
        ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  norm="${out[*]}"
}

# The project's file that an include of $2 in $1 names, or "".
resolve() {
  local file=$1 spelled=$2 name candidate
  local -a candidates
  name=${spelled:1:${#spelled}-2}
  candidates=(src/"$name" tests/"$name" tools/"$name")
  [ "${spelled:0:1}" = '"' ] && candidates=("${file%/*}/$name" "${candidates[@]}")
  target=""
  for candidate in "${candidates[@]}"; do
    normalise "$candidate"
    if [ -n "$norm" ] && [ -f "$norm" ]; then
      target=$norm
      return
    fi
  done
}

# Why a file in zone/folder $1/$2 may not include one in $3/$4, as why; empty
# when it may.
refusal() {
  local zone=$1 folder=$2 into_zone=$3 into=$4
  why=""
  case $zone:$into_zone in
    tests:tools)
      [ "$into" = tools/bbs_home ] || [ "$folder" = tools ] ||
        why="a test of $folder may include only the home builder of the tools"
      ;;
    src:src | tests:src | tests:tests)
      below "$folder" "$into" && return 0
      if is_apart "$folder" || is_apart "$into"; then
        if is_apart "$folder" && is_apart "$into"; then
          why="$folder includes $into, which stands above it"
        else
          why="the monitor program and the door share platform alone"
        fi
      elif [ "${level[$into]}" = "${level[$folder]}" ]; then
        why="$folder and $into stand side by side and include neither the other"
      else
        why="$folder includes $into, which stands above it"
      fi
      ;;
    src:*) why="the door's sources include nothing outside src" ;;
    tests:kit | kit:kit | tools:tools | bench:kit | bench:bench | fuzz:kit | fuzz:fuzz) ;;
    kit:tools | bench:tools | fuzz:tools)
      [ "$into" = tools/bbs_home ] || why="$zone may include only the home builder of the tools"
      ;;
    kit:src | tools:src | bench:src | fuzz:src)
      is_apart "$into" && why="only the monitor program and its tests include its parts"
      ;;
    *:tests) why="only a test includes a test's own files; the shared ones are the test kit's" ;;
    *) why="$zone includes nothing of $into_zone" ;;
  esac
  return 0
}

status=0
seen=()
refuse() {
  local entry="$1 -> $2"
  if printf '%s\n' "${known[@]}" | grep -qxF -- "$entry"; then
    seen+=("$entry")
    return
  fi
  echo "check_layers: $entry: $3" >&2
  status=1
}

mapfile -t files < <(find src tests tools bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
for file in "${files[@]}"; do
  place "$file"
  case $zone in
    src | tests)
      if [ -z "$folder" ] || [ -z "${level[$folder]+set}" ]; then
        echo "check_layers: $file is in a folder outside the order" >&2
        status=1
      fi
      ;;
  esac
done

modules=$(mktemp)
folders=$(mktemp)
loops=$(mktemp)
trap 'rm -f "$modules" "$folders" "$loops"' EXIT
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"])'
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ ${hit#*:} =~ $include ]] || continue
  resolve "$file" "${BASH_REMATCH[1]}"
  [ -z "$target" ] && continue
  # A file outside the order is told of above.
  place "$file"
  from_zone=$zone from=$folder
  if [[ $zone == src || $zone == tests ]] && [ -z "${level[$folder]+set}" ]; then continue; fi
  place "$target"
  if [[ $zone == src || $zone == tests ]] && [ -z "${level[$folder]+set}" ]; then continue; fi
  refusal "$from_zone" "$from" "$zone" "$folder"
  [ -n "$why" ] && refuse "$file" "$target" "$why"
  [ "${file%.*}" != "${target%.*}" ] && echo "${file%.*} ${target%.*}" >>"$modules"
  [ "$from_zone:$zone" = src:src ] && [ "$from" != "$folder" ] && echo "$from $folder" >>"$folders"
done < <(grep -HE "$include" "${files[@]}")

for entry in "${known[@]}"; do
  if ! printf '%s\n' "${seen[@]}" | grep -qxF -- "$entry"; then
    echo "check_layers: $entry is gone: take it off the known list" >&2
    status=1
  fi
done

# tsort names each loop it meets as "input contains a loop:" and then its
# members one a line.
report_loops() {
  local what=$1 edges=$2 line members=""
  sort -u "$edges" | tsort >/dev/null 2>"$loops" && return
  while IFS= read -r line; do
    line=${line#tsort: }
    if [[ $line == *"input contains a loop:" ]]; then
      [ -n "$members" ] && echo "check_layers: $what include each other in a loop:$members" >&2
      members=""
    else
      members+=" $line"
    fi
  done <"$loops"
  [ -n "$members" ] && echo "check_layers: $what include each other in a loop:$members" >&2
  status=1
}
report_loops modules "$modules"
report_loops folders "$folders"
exit $status
