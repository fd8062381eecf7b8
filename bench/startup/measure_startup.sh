#!/usr/bin/env bash
# From process start to the main window mapped on an X display, with an empty settings store.
# Usage: bench/startup/measure_startup.sh <build>/bin [runs]   (needs Xvfb and xdotool)
# Prints each run in ms, the median, and whether QtWebEngine was mapped into the process.
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
times=()
for i in $(seq 1 "$runs"); do
  work=$(mktemp -d)
  mkdir -p "$work/program" "$work/config" "$work/runtime"; chmod 700 "$work/runtime"
  cp "$bin"/Tavisent "$bin"/*.dll "$bin"/*.ocx "$work/program/" 2>/dev/null || true
  start=$(date +%s%N)
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" \
    QT_QPA_PLATFORM=xcb "$work/program/Tavisent" &
  pid=$!
  # xdotool's own --sync polls only twice a second; ask every 5 ms instead.
  until xdotool search --onlyvisible --pid "$pid" --name "Tavisent" >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  if [ "$i" -eq 1 ]; then
    if grep -q -i webengine "/proc/$pid/maps"; then webengine="mapped"; else webengine="not mapped"; fi
  fi
  kill -TERM "$pid"; wait "$pid" || true
  rm -rf "$work"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if (( n % 2 )); then median=${sorted[n/2]}; else median=$(( (sorted[n/2-1] + sorted[n/2]) / 2 )); fi
echo "runs (ms): ${times[*]}"
echo "median: ${median} ms over ${n} runs"
echo "QtWebEngine at start-up: ${webengine}"
