#!/usr/bin/env bash
# Builds the Debian package (cpack) in build-package, holds it to lintian
# (no error, no warning) and its programs to hardening-check, installs it
# with dpkg -i, runs the installed door in local mode on a home made by the
# installed make_bbs_home, has the installed monitor serve its web view's
# page, has systemd-analyze verify the installed units and rate the
# service's sandbox, removes the package with dpkg -r and checks that no
# file it installed is left. It installs into the system: root only, on a
# machine without a quillbrook package (CI runs it after tools/test.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$top/build-package}
say() { echo "test-package: $*"; }
fail() {
  echo "test-package: FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "dpkg -i needs root"
if dpkg-query -W -f='${Status}' quillbrook 2>/dev/null | grep -q ' installed$'; then
  fail "a quillbrook package is installed already; this test would replace and remove it"
fi

werror=${QUILLBROOK_WERROR:-OFF}
cmake -S "$top" -B "$build" -G Ninja -DQUILLBROOK_WERROR="$werror" >/dev/null
cmake --build "$build"
rm -f "$build"/quillbrook_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/quillbrook_*.deb)
say "built $(basename "$package")"
dpkg-deb --field "$package" Package Version Depends Recommends

# lintian's errors and warnings fail the test; what it says at the info and
# pedantic levels is shown.
command -v lintian >/dev/null || fail "lintian is not installed (apt-get install lintian)"
lintian --pedantic --display-info --fail-on error,warning "$package" || fail "lintian finds errors or warnings in the package"
say "lintian finds no error and no warning"

work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && dpkg -r quillbrook >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$package"
installed=1
dpkg-query -L quillbrook >"$work/files"

# Every installed program as Debian hardens it: PIE, the stack protector,
# fortified functions, read-only relocations and immediate binding.
# Control-flow protection is not asked for: it needs every object linked in
# to carry it, and Debian 12's C start-up files do not.
command -v hardening-check >/dev/null || fail "hardening-check is not installed (apt-get install devscripts)"
hardening-check --nocfprotection /usr/bin/quillbrook /usr/bin/make_bbs_home /usr/bin/quillbrook-check \
  /usr/bin/quillbrook-monitor || fail "hardening-check finds an installed program without Debian's hardening"
say "hardening-check: PIE, stack protector, fortify, relro and bind-now in all four programs"

# A sample home from the installed builder, run by the installed door in
# local mode; without a pause at the end, since nobody presses a key here.
/usr/bin/make_bbs_home "$work/home" 1
sed -i 's/^PauseAtEnd=Yes/PauseAtEnd=No/' "$work/home/DOOR/QUILLBY.INI"
code=0
(cd "$work/home/DOOR" && QUILLBROOK_DRIVE_C="$work/home" PCEXPRESS='C:\BBS' \
  QUILLBROOK_MONITOR_DIR="$work/monitor" timeout 60 /usr/bin/quillbrook -N1 -L </dev/null >"$work/door.txt" 2>&1) ||
  code=$?
[ "$code" -eq 0 ] || fail "the installed door ended with $code: $(cat "$work/door.txt")"
for text in "Welcome back, SAMPLE CALLER" "| 001 | Main Board " "| 002 | Programming "; do
  grep -q "$text" "$work/door.txt" || fail "the installed door's report lacks \"$text\": $(cat "$work/door.txt")"
done
say "the installed door ran a local call on a home made by the installed make_bbs_home"
MANWIDTH=80 man -l /usr/share/man/man1/quillbrook.1.gz | grep -q "SYSOP KEYS" || fail "man quillbrook is not there"

# The installed monitor's web view serves its page from the installed
# program alone: the address it prints, its cookie, the page's script.
QUILLBROOK_MONITOR_DIR="$work/monitor" /usr/bin/quillbrook-monitor --web 0 </dev/null >"$work/web.txt" 2>&1 &
web=$!
for _ in $(seq 100); do grep -q token= "$work/web.txt" && break; sleep 0.1; done
url=$(grep -o 'http://[^ ]*' "$work/web.txt" || true)
[ -n "$url" ] || fail "the installed quillbrook-monitor --web printed no address: $(cat "$work/web.txt")"
hostport=${url#http://}
hostport=${hostport%%/*}
port=${hostport##*:}
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n%s\r\n' "$1" "$hostport" "$2" >&3
  timeout 5 cat <&3 || true
  exec 3<&-
}
get "/?token=${url##*token=}" "" | grep -qi "^set-cookie: quillbrook_$port=" || fail "the installed web view set no cookie"
get /quillbrook.js "Cookie: quillbrook_$port=${url##*token=}"$'\r\n' | grep -q "const CP437 = " ||
  fail "the installed web view does not serve its page's script"
kill "$web"
wait "$web" || fail "the installed web view did not end with exit code 0 on SIGTERM"
say "the installed monitor serves the web view's page"

# The installed units as systemd reads them, the service's ExecStart found
# among the installed programs; an instance stands for the template.
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/units"
  cp /usr/share/quillbrook/quillbrook.socket /usr/share/quillbrook/quillbrook@.service "$work/units/"
  cp /usr/share/quillbrook/quillbrook@.service "$work/units/quillbrook@1.service"
  (cd "$work/units" && SYSTEMD_UNIT_PATH="$work/units:" systemd-analyze verify ./quillbrook.socket ./quillbrook@1.service) ||
    fail "systemd-analyze verify finds fault with the installed units"
  say "systemd accepts the installed units"
  # The sandbox as systemd rates it: 2.0 or less (systemd's figure times ten).
  exposure=$(cd "$work/units" && systemd-analyze security --offline=yes --threshold=20 ./quillbrook@1.service 2>&1) ||
    fail "the installed service is exposed above 2.0: $exposure"
  say "$(grep -o 'Overall exposure level.*' <<<"$exposure")"
fi

dpkg -r quillbrook >/dev/null
installed=0
left=()
while IFS= read -r path; do
  # Directories the system shares with other packages stay; the package's
  # own go with its last file.
  case "$path" in
    /usr/share/quillbrook | /usr/share/doc/quillbrook) own=1 ;;
    *) own=0 ;;
  esac
  if [ -e "$path" ] && { [ ! -d "$path" ] || [ "$own" -eq 1 ]; }; then left+=("$path"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "dpkg -r left: ${left[*]}"
status=$(dpkg-query -W -f='${Status}' quillbrook 2>/dev/null || true)
case "$status" in
  "" | *not-installed) ;;
  *) fail "after dpkg -r the package is \"$status\"" ;;
esac
say "dpkg -i installed it and dpkg -r removed every file it put there"
