#!/usr/bin/env bash
# Start to window mapped: the monitor against a minimal Qt Widgets window showing as many text
# labels as the monitor's window shows captions, interleaved in one run on a private Xvfb display,
# each start with an empty settings store and cache, the program folder being <build>/bin.
# Usage: bench/startup/run_startup_bench.sh <build>/bin [runs]     (default 10 runs of each)
# Needs the bench targets map_watch, minimal_window and plain_window in <build>/bin, and Xvfb.
# LABELS=<n> changes the reference's label count (default 24, see FIGURES.md); a second reference
# with CAPTIONS=<n> labels (default 15) runs beside it, and a third, plain_window: the monitor's own
# set of controls built plainly in a bare window.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/bench_env.sh"
bench_program_folder "[runs]" "$@"
require_programs "$bin" Tavisent map_watch minimal_window plain_window
runs=${2:-10}
labels=${LABELS:-24}
captions=${CAPTIONS:-15}
bench_work_folder
# A display of our own, so nothing else on it is mapped and no desktop is disturbed.
start_private_display "$work"

# One start with a fresh store: prints "<ms to mapped> <yes|no|-> <cpu ms by then>".
start_once() {
  local run=$work/run
  rm -rf "$run"
  remove_bench_logs "$bin"
  mkdir -p "$run/config" "$run/cache" "$run/runtime"
  chmod 700 "$run/runtime"
  XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    QT_QPA_PLATFORM=xcb "$bin/map_watch" "$@" 2>>"$work/errors" ||
    { echo "$0: no window mapped by $*" >&2; cat "$work/errors" >&2; exit 1; }
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The four sides: the monitor, the reference with the window's label count, one with the captions
# of the main form's file alone, and the window's controls built plainly.
names=(monitor reference captions plain)
side() {
  case $1 in
    0) start_once --maps webengine "$bin/Tavisent" ;;
    1) start_once "$bin/minimal_window" "$labels" ;;
    2) start_once "$bin/minimal_window" "$captions" ;;
    3) start_once "$bin/plain_window" ;;
  esac
}
# One start of each first, not counted: the files are in the page cache for every counted run.
for k in 0 1 2 3; do side "$k" >/dev/null || exit 1; done

declare -A times cpus
engine=""
for i in $(seq 1 "$runs"); do
  # Turns change who starts first, so neither side always follows the other.
  if (( i % 2 )); then order="0 1 2 3"; else order="3 2 1 0"; fi
  for k in $order; do
    # A command substitution, not a process substitution: the next start waits until this
    # program has ended and written its files.
    out=$(side "$k") || exit 1
    read -r ms maps cpu <<<"$out"
    [ -n "${ms:-}" ] || { echo "$0: run $i of the ${names[$k]} gave no time" >&2; exit 1; }
    times[$k]+="$ms "; cpus[$k]+="$cpu "
    [ "$k" -eq 0 ] && engine+="$maps "
  done
done

for k in 0 1 2 3; do
  med[$k]=$(printf '%s\n' ${times[$k]} | median)
  medcpu[$k]=$(printf '%s\n' ${cpus[$k]} | median)
done
ratio=$(awk -v a="${med[0]}" -v b="${med[1]}" 'BEGIN { printf "%.3f", a / b }')
ratioc=$(awk -v a="${med[0]}" -v b="${med[2]}" 'BEGIN { printf "%.3f", a / b }')
ratiop=$(awk -v a="${med[0]}" -v b="${med[3]}" 'BEGIN { printf "%.3f", a / b }')
verdict=$(awk -v a="${med[0]}" -v b="${med[1]}" 'BEGIN { print (a <= 1.5 * b ? "within" : "OVER") }')
echo "start to window mapped, $runs runs each, interleaved (Xvfb, empty store, program folder $bin)"
printf '%-28s %s\n' "monitor Tavisent (ms):" "${times[0]}"
printf '%-28s %s\n' "minimal window, $labels labels:" "${times[1]}"
printf '%-28s %s\n' "minimal window, $captions labels:" "${times[2]}"
printf '%-28s %s\n' "plain window (ms):" "${times[3]}"
echo "median: monitor ${med[0]} ms, reference ${med[1]} ms ($labels labels), ${med[2]} ms ($captions labels)"
echo "CPU run by the mapping, median: monitor ${medcpu[0]} ms, reference ${medcpu[1]} ms, ${medcpu[2]} ms"
echo "ratio: $ratio x the $labels-label window ($verdict the 1.5 x limit); $ratioc x the $captions-label window"
echo "plain window (the same controls built plainly): median ${med[3]} ms, CPU ${medcpu[3]} ms; ratio: $ratiop x the plain window"
if grep -q yes <<<"$engine"; then echo "QtWebEngine mapped in the monitor at its window's mapping: yes"; else echo "QtWebEngine mapped in the monitor at its window's mapping: no"; fi
echo "machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
