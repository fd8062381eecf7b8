#!/usr/bin/env bash
# The Load Times window over a year of one-minute probes (525,600 lines) and 10,000 outages, or as
# many as given (ten years: 5256000 100000): open to the chart's first paint and the peak RSS above
# the program's before, each run in a fresh process, on the offscreen platform and on an Xvfb
# display, with the window on each range (RANGES, by default its first, the last 24 hours, and
# everything; "day week month everything job" for all five).
# Usage: [RANGES="..."] bench/loadtimes/run_loadtimes_bench.sh <build>/bin [runs] [probes] [outages]
set -euo pipefail
bin=$(cd "$1" && pwd)
runs=${2:-7}
probes=${3:-525600}
outages=${4:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

QT_QPA_PLATFORM=offscreen "$bin/loadtimes_bench" write "$work" "$probes" "$outages" 2>/dev/null

# Prints "median max" of one key=value field over the lines on standard input.
stat() {
  sed -n "s/.*$1=\([0-9.]*\).*/\1/p" | sort -n | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[int((NR + 1) / 2)], v[NR] }'
}

for platform in offscreen xcb; do
  for range in ${RANGES:-day everything}; do
    out="$work/$platform-$range.txt"
    : > "$out"
    for _ in $(seq "$runs"); do
      if [ "$platform" = xcb ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
          "$bin/loadtimes_bench" open "$work" "$range" 2>/dev/null | grep '^open_ms' >> "$out"
      else
        QT_QPA_PLATFORM=offscreen "$bin/loadtimes_bench" open "$work" "$range" 2>/dev/null | grep '^open_ms' >> "$out"
      fi
    done
    read -r open_med open_max < <(stat open_ms < "$out")
    read -r parse_med parse_max < <(stat parse_ms < "$out")
    read -r mem_med mem_max < <(stat peak_above_kib < "$out")
    read -r base_med _ < <(stat baseline_kib < "$out")
    read -r closed_med closed_max < <(stat closed_above_kib < "$out")
    echo "$platform $range: open to first paint median ${open_med} ms (max ${open_max}), reading both logs" \
         "median ${parse_med} ms; peak RSS above the baseline median ${mem_med} KiB (max ${mem_max})," \
         "baseline ${base_med} KiB; after closing ${closed_med} KiB above (max ${closed_max}); ${runs} runs"
    tail -n 1 "$out" | sed 's/^/  last run: /'
  done
done
