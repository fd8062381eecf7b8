#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in a build folder of their own and runs
# each for a while from its seed corpus, a few at a time. Any crash, sanitizer report, leak or broken
# promise fails the run; the input that caused it is kept in the log folder.
#
#   scripts/fuzz.sh [seconds per target (30)] [targets at once (6)] [target ...]
#
# FUZZ_BUILD (build-fuzz) names the build folder; FUZZ_LOGS (<build>/fuzz-logs) where each target's
# output, its figures and any crashing input go.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
jobs=${2:-6}
shift $(($# < 2 ? $# : 2))
build=${FUZZ_BUILD:-$here/build-fuzz}
logs=${FUZZ_LOGS:-$build/fuzz-logs}

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVISENT_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}"
fi
cmake --build "$build" --target fuzz_all -j "$(nproc)"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

# The runs' own temporary folder, removed at the end whatever happens.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavisent-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf "$logs"
mkdir -p "$logs"

# One target: its seed corpus is read, new inputs go to a scratch corpus (the tree is not written).
run_one() {
  local name=$1 corpus=$scratch/corpus-$1
  if [ ! -x "$build/bin/fuzz_$name" ]; then
    printf 'fuzz_%s: no such target (see %s)\n' "$name" "$build/fuzz-targets.txt"
    return 1
  fi
  mkdir -p "$corpus" "$logs/$name"
  if TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
     "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$logs/$name/" \
       "$corpus" "$here/fuzz/corpus/$name" >"$logs/$name.log" 2>&1; then
    local runs speed
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$name.log")
    printf 'fuzz_%s: %s runs without a finding, %s a second\n' "$name" "${runs:-?}" "${speed:-?}"
  else
    printf 'fuzz_%s: FINDING, see %s and %s/%s/\n' "$name" "$logs/$name.log" "$logs" "$name"
    grep -m1 -E 'ERROR: |runtime error|broken promise' "$logs/$name.log" || true
    return 1
  fi
}

failed=0
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait -n || failed=1
    # Keep only the runs not yet waited for.
    alive=()
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive+=("$p"); done
    pids=("${alive[@]}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ $failed -eq 0 ] && echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no finding" && exit 0
echo "fuzz: a target failed or found a fault (logs in $logs)" >&2
exit 1
