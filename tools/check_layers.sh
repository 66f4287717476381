#!/usr/bin/env bash
# Fails when an include points up the order, or between folders that stand
# side by side, or when modules (a .cpp with its .h) or folders include each
# other round in a loop. Each folder of src names the folders right below it
# that it uses (the table `uses` below); a folder may include those and what
# they use in turn, and nothing else, so that two folders that use nothing
# of each other stand side by side and the check refuses an include between
# them. The order, lowest first:
#   the machine's services under platform:
#     system < screen, files; screen < keyboard, line;
#     keyboard < monitor; line < transfer
#   the door's levels: platform < records < door < output < input < call
#     < sysop, report < main, with the console (platform < console < main)
#     beside records to report: the door writes to the local screen through
#     the platform's interface, and only main makes the console
#   the node monitor's program, on the machine alone, in two folders of its
#     own: platform < web < monitor; only they and their tests include them
# The door's main right under src (main.cpp) is the main level. The build
# holds the same order: each folder is a library linking only the ones it
# uses (CMakeLists.txt).
#
# Beside src:
#   tests/X        a test of the folder X includes X and below, the test kit
#                  (tests/support) and the home builder (tools/bbs_home) the
#                  kit is built on, and no other test's files: what tests
#                  share is the kit's
#   tests/support  the test kit: any folder of the door, the home builder
#   tools          the home builder, the home checker and their programs
#                  stand with main: any folder of the door, and tools
#   bench, fuzz    programs at the main level: any folder of the door, the
#                  test kit, the home builder and their own folder
# Nothing in src includes a file outside it, and nothing includes a test's
# own files. Includes are found as the compiler finds them: a quoted name
# next to the file first, then (quoted or in angle brackets) under src, the
# kit's folder (as support/...) and tools; a name found in none of them (the
# system's, the build's) is none of the check's business. A name under tests
# outside the kit, which the compiler no longer finds, is still looked for
# there, so that the check names the test it reaches.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The folders each folder uses directly.
declare -A uses=(
  [platform/system]="" [platform/screen]="platform/system" [platform/files]="platform/system"
  [platform/keyboard]="platform/screen" [platform/line]="platform/screen"
  [platform/monitor]="platform/keyboard" [platform/transfer]="platform/line"
  [console]="platform/monitor" [records]="platform/files"
  [door]="records platform/monitor platform/line" [output]="door" [input]="output"
  [call]="input platform/transfer" [sysop]="call" [report]="call"
  [main]="report sysop console" [tools]="main"
  [web]="platform/monitor" [monitor]="web"
)
# The folders of the program of its own beside the door.
apart=" web monitor "
is_apart() { [[ $apart == *" $1 "* ]]; }

# Every folder below each folder: what it uses, and what those use in turn.
declare -A under=()
collect_under() {
  local folder=$1 used all=" "
  [ -n "${under[$folder]+set}" ] && return
  for used in ${uses[$folder]}; do
    collect_under "$used"
    all+="$used ${under[$used]# } "
  done
  under[$folder]=$all
}
for folder in "${!uses[@]}"; do collect_under "$folder"; done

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
  [ "$1" = "$2" ] || [[ ${under[$1]} == *" $2 "* ]]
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
    tests:tests) why="a test includes no other test's files; what tests share is the test kit's" ;;
    src:src | tests:src)
      below "$folder" "$into" && return 0
      local apart_from=no apart_into=no
      is_apart "$folder" && apart_from=yes
      is_apart "$into" && apart_into=yes
      if [ $apart_from != $apart_into ]; then
        why="the monitor program and the door share platform alone"
      elif below "$into" "$folder"; then
        why="$folder includes $into, which stands above it"
      else
        why="$folder and $into stand side by side and include neither the other"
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
    *:tests) why="nothing includes a test's own files; what tests share is the test kit's" ;;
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
      if [ -z "$folder" ] || [ -z "${uses[$folder]+set}" ]; then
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
  if [[ $zone == src || $zone == tests ]] && [ -z "${uses[$folder]+set}" ]; then continue; fi
  place "$target"
  if [[ $zone == src || $zone == tests ]] && [ -z "${uses[$folder]+set}" ]; then continue; fi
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
