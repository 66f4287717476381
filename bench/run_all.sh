#!/usr/bin/env bash
# Builds the benchmarks in Release in their own build directory and runs them
# side by side, each figure with its yardstick as a ratio:
#   the tally against its floor, a plain program making only the system
#   calls the job needs (time, user processor time, peak memory, system
#   calls per record), lower-case names on disk against exact case, big
#   homes (400,000 and 2,000,000 names) against the same case and against a
#   floor that reads each directory once, and a directory that a writer
#   changes during the tally against the same home unchanged; the end of a
#   call at the pause (a key, the caller's hang-up, SIGHUP, on a pty and on
#   TCP; a hundred doors at once) against a plain program that reads a key,
#   writes a drop file and exits; the console emulation
#   against libvterm, the processor used and the wake-ups while the door waits
#   at its pause (with and without the sysop's terminal and its status bar)
#   against a plain program blocked in read(), a Z-Modem send relayed by the
#   door against a plain relay (sz on pipes, poll, 16 KB pieces, TCP_NODELAY),
#   the door's processor while the sender floods its standard error against a
#   silent one, the node monitor's key and screen latency against a plain
#   relay, and the caller's line (writes, segments, a 1 MB display file's
#   delivery from first to last byte, key latency, wake-ups, a NUL flood at
#   the pause and a key flood at a More prompt, signals while the output is
#   blocked, a hang-up) against plain programs doing the same on the same
#   kind of line, or against the same ending without the hang-up; the
#   caller's lone ESC and split cursor key at the key wait against a
#   program blocked in poll(); the node monitor's listing and attach and
#   the caller's first screen during a long tally, against the door at its
#   pause and against a pty; the node monitor's web view in headless
#   Chromium: key and screen latency against a plain WebSocket relay, its
#   processor while twenty pages and the wall watch ten idle doors against a
#   program blocked in poll(), and a door's long display file watched by
#   them against the same unwatched.
# BENCH_BUILD_DIR picks the build directory (default build-bench);
# BENCH_DOOR_BINARY, another door binary for the line benchmarks to run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quillbrook tally_bench tally_floor signal_exit_bench exit_bench exit_floor \
  console_bench wait_cpu_bench \
  colour_codes_bench dos_name_lookup zmodem_relay_bench sender_flood_bench quillbrook-monitor monitor_latency_bench \
  line_output_bench line_wait_bench escape_key_bench long_phase_bench web_view_bench >/dev/null
bench="$build/bench"

echo "== tally and DOS names: the door against its floor (a plain program making only the needed system calls)"
"$bench/tally_bench"

echo
echo "== long phases: from the BBS's SIGHUP to the door's exit"
"$bench/signal_exit_bench"

echo
echo "== the end of a call at the pause against a plain program that reads a key, writes a drop file and exits"
"$bench/exit_bench"

echo
echo "== console emulation against libvterm"
"$bench/console_bench"

echo
echo "== processor use and wake-ups while waiting at the pause, against a program blocked in read()"
"$bench/wait_cpu_bench"

echo
echo "== colour-code passes"
"$bench/colour_codes_bench"

echo
echo "== DOS name lookups in a large directory"
"$bench/dos_name_lookup"

echo
echo "== Z-Modem send relayed through the caller's line against a plain relay"
"$bench/zmodem_relay_bench"

echo
echo "== the door's processor while the Z-Modem sender floods its standard error, against a silent sender"
"$bench/sender_flood_bench"

echo
echo "== node monitor latency against a relay between terminal and socket"
"$bench/monitor_latency_bench"

echo
echo "== the caller's line: a 200-conference report, output blocked"
"$bench/line_output_bench"

echo
echo "== the caller's line: waiting at the pause"
"$bench/line_wait_bench"

echo
echo "== the caller's ESC at the key wait: a lone ESC and a split cursor key"
"$bench/escape_key_bench"

echo
echo "== a long tally: the node monitor's listing and attach, the caller's first screen on TCP against a pty"
"$bench/long_phase_bench"

echo
echo "== the node monitor's web view in headless Chromium"
"$bench/web_view_bench"
