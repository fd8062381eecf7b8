#!/usr/bin/env bash
# Start to window mapped: the program as the package installs it beside the build folder's program,
# interleaved on a private Xvfb, each start with an empty settings store, state folder and cache.
# Usage: bench/install/run_installed_startup_bench.sh <build folder> [runs]     (default 20 of each)
# The installed side is the package's own files (CPack's .deb unpacked into a temporary root, so
# the stripped binaries and the libexec layout are the ones a user gets). Needs map_watch (a bench
# target) in <build>/bin, and Xvfb.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-20}
. "$(cd "$(dirname "$0")" && pwd)/../startup/bench_env.sh"
bin=$build/bin
require_programs "$bin" Tavisent map_watch
bench_work_folder
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
dpkg-deb -x "$work"/tavisent_*.deb "$work/root"
installed=$work/root/usr/bin
start_private_display "$work"

start_once() {
  local run=$work/run
  rm -rf "$run"
  remove_bench_logs "$bin"
  mkdir -p "$run/config" "$run/cache" "$run/state" "$run/runtime"
  chmod 700 "$run/runtime"
  XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_STATE_HOME="$run/state" \
    XDG_RUNTIME_DIR="$run/runtime" QT_QPA_PLATFORM=xcb "$bin/map_watch" "$1/Tavisent" 2>>"$work/errors" ||
    { echo "$0: no window mapped by $1/Tavisent" >&2; cat "$work/errors" >&2; exit 1; }
}
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
sides=("$bin" "$installed")
for k in 0 1; do start_once "${sides[$k]}" >/dev/null; done
declare -a times=("" "")
for i in $(seq 1 "$runs"); do
  if (( i % 2 )); then order="0 1"; else order="1 0"; fi
  for k in $order; do
    out=$(start_once "${sides[$k]}")
    read -r ms _ _ <<<"$out"
    times[$k]+="$ms "
  done
done
b=$(printf '%s\n' ${times[0]} | median)
p=$(printf '%s\n' ${times[1]} | median)
echo "start to window mapped, $runs runs each, interleaved (Xvfb, empty store and state folder)"
echo "build folder ($bin): ${times[0]}"
echo "installed ($installed): ${times[1]}"
awk -v b="$b" -v p="$p" 'BEGIN { printf "median: build folder %s ms, installed %s ms, installed / build = %.3f\n", b, p, p / b }'
