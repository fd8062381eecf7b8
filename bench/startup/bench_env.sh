# Shared by the start-up and idle benches (sourced): the programs a bench needs, a private X
# display, and the monitor's logs in its program folder kept aside while a bench writes its own there.

# bench_program_folder <usage of the further arguments> "$@": sets bin to the program folder named
# first, or ends the bench with its usage.
bench_program_folder() {
  local further=$1
  shift
  if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 <build>/bin $further" >&2
    exit 2
  fi
  bin=$(cd "$1" && pwd)
}

# require_programs <bin> <program>...: ends the bench, saying how to build them, if one is missing.
require_programs() {
  local bin=$1 p
  shift
  for p in "$@"; do
    [ -x "$bin/$p" ] || { echo "$0: $bin/$p is missing (cmake --build <build> --target $*)" >&2; exit 2; }
  done
}

# Starts an Xvfb that picks a free display number itself (-displayfd), so benches and tests running
# beside each other never share or steal a display; sets DISPLAY and bench_xvfb_pid.
start_private_display() {
  local dir=$1
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$dir/display" 2>"$dir/xvfb.err" &
  bench_xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$bench_xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$dir/display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.err")" >&2; return 1; }
  export DISPLAY=":$(head -1 "$dir/display")"
  unset WAYLAND_DISPLAY
}

stop_private_display() {
  [ -n "${bench_xvfb_pid:-}" ] || return 0
  kill -TERM "$bench_xvfb_pid" 2>/dev/null || true
  wait "$bench_xvfb_pid" 2>/dev/null || true
}

# The monitor writes Tavisent.log and Tavisent_PageLoad.log beside itself: the ones there are moved
# to $2 and put back by restore_program_logs, the bench's own are removed.
bench_logs="Tavisent.log Tavisent_PageLoad.log"
keep_program_logs() {
  local bin=$1 kept=$2 f
  mkdir -p "$kept"
  for f in $bench_logs; do
    if [ -e "$bin/$f" ]; then mv "$bin/$f" "$kept/"; fi
  done
}
remove_bench_logs() {
  local f
  for f in $bench_logs; do rm -f "$1/$f"; done
}
restore_program_logs() {
  local bin=$1 kept=$2 f
  remove_bench_logs "$bin"
  for f in $bench_logs; do
    if [ -e "$kept/$f" ]; then mv "$kept/$f" "$bin/"; fi
  done
}

# bench_work_folder: sets work to a new temporary folder and keeps the monitor's logs in $bin aside
# in it; both are undone when the bench ends, the private display (if one was started) stopped.
bench_work_folder() {
  work=$(mktemp -d)
  keep_program_logs "$bin" "$work/kept"
  trap bench_cleanup EXIT
}
bench_cleanup() {
  stop_private_display
  restore_program_logs "$bin" "$work/kept"
  rm -rf "$work"
}
