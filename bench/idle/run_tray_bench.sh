#!/usr/bin/env bash
# The monitor's window in the tray, then shown, no job running: wake-ups and CPU of its process over
# the same interval each, on a private Xvfb display with fresh settings, cache and runtime folders.
# The figures are read by the program itself (tray_bench.cpp) from /proc/self/task.
# Usage: bench/idle/run_tray_bench.sh <build>/bin [seconds]     (default 60)
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../startup/bench_env.sh"
bench_program_folder "[seconds]" "$@"
require_programs "$bin" tray_bench
seconds=${2:-60}
bench_work_folder
mkdir -p "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
start_private_display "$work"
echo "Tavisent's window in the tray, then shown, no job, ${seconds} s each (Xvfb, program folder $bin)"
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  "$bin/tray_bench" "$seconds"
echo "machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
