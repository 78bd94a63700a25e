#!/bin/sh
# Builds the program and runs every benchmark of bench/; each prints its
# figures beside its goal and beside references measured in the same run
# (an empty C program, one save alone, the disk's own flushes, a caller
# that acknowledges at once; peak_memory
# runs the Release build of build-bench/). Benchmarks
# are not tests: run them on a quiet machine and compare medians. Installs
# strace, and systemd for board_calls' systemd-socket-activate, when missing.
set -e
cd "$(dirname "$0")/.."
FLAN_PACKAGES="strace systemd" ./scripts/build.sh idle_cpu hangup_latency line_syscalls save_latency standings_cost peak_memory screen_latency board_calls ssh_entrance >/dev/null
# The program as a sysop builds it, for the figures of the Release build.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target flanbash >/dev/null
status=0
for bench in "idle_cpu" "hangup_latency" "line_syscalls" "save_latency" "standings_cost" "screen_latency" "board_calls" "ssh_entrance"; do
  echo "== $bench"
  build/bench/$bench || status=1
done
echo "== peak_memory"
build/bench/peak_memory --program build-bench/flanbash || status=1
# The browser's entrance beside the telnet port's (needs websocketd and
# chromium, which scripts/build.sh installs with the tests' packages).
echo "== web_entrance"
/usr/bin/python3 bench/web_entrance.py --build build-bench --calls 10 || status=1
exit $status
