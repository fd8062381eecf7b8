#!/usr/bin/env bash
# The monitor while a job waits between checks, beside an idle minimal Qt Widgets window in the same
# run, on a private Xvfb display, with an empty settings store apart from the job's settings and the
# program folder being <build>/bin:
#   - RSS and PSS (/proc/PID/smaps_rollup) at start and with the job running between probes, the
#     monitor's process tree included (a browser helper must not exist between probes);
#   - wake-ups (context switches, voluntary + involuntary, summed over /proc/PID/task/*/status) and
#     CPU (utime + stime from /proc/PID/stat) over the measured interval.
# The job: [Settings] WebSite is a local HTTP server started here, CheckMinutes=1, CheckPerformance=10;
# Start is pressed with xdotool, and the interval begins a few seconds after the first probe is logged
# and its helper has ended.
# Usage: bench/idle/run_idle_bench.sh <build>/bin [seconds]     (default 120)
# Needs Tavisent, TavisentBrowser and the components in <build>/bin, the bench target minimal_window,
# Xvfb, xdotool and python3.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../startup/bench_env.sh"
bench_program_folder "[seconds]" "$@"
require_programs "$bin" Tavisent TavisentBrowser minimal_window
seconds=${2:-120}
labels=${LABELS:-24}
settle=${SETTLE:-5}
for t in xdotool python3; do
  command -v "$t" >/dev/null || { echo "$0: $t is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
mkdir -p "$work/config/Tavisent" "$work/cache" "$work/runtime" "$work/site"
chmod 700 "$work/runtime"
keep_program_logs "$bin" "$work/kept"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 1 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$p" 2>/dev/null || true
  done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  stop_private_display
  restore_program_logs "$bin" "$work/kept"
  rm -rf "$work"
}
trap cleanup EXIT
start_private_display "$work"
fail() {
  echo "$0: $*" >&2
  for f in "$bin/Tavisent.log" "$bin/Tavisent_PageLoad.log" "$work/monitor.err"; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }
  done
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1; shift
  local end=$(( $(date +%s) + limit ))
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# A page to probe and check, on loopback; it counts the requests it answers.
cat >"$work/site/server.py" <<'PY'
import http.server, os, sys
count_file = sys.argv[2]
class Page(http.server.BaseHTTPRequestHandler):
    count = 0
    def answer(self, body):
        Page.count += 1
        # Replaced whole, so the script never reads a half-written number.
        with open(count_file + ".new", "w") as f:
            f.write(str(Page.count))
        os.replace(count_file + ".new", count_file)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body
    def do_GET(self):
        self.wfile.write(self.answer(b"<html><head><title>up</title></head><body>up</body></html>"))
    def do_HEAD(self):
        self.answer(b"")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Page)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
PY
python3 "$work/site/server.py" "$work/site/port" "$work/site/requests" &
pids+=($!)
wait_for 10 test -s "$work/site/port" || fail "the local HTTP server did not start"
port=$(cat "$work/site/port")
printf '[Settings]\nWebSite=http://127.0.0.1:%s/\nCheckMinutes=1\nCheckPerformance=10\n' "$port" \
  >"$work/config/Tavisent/Tavisent.ini"

export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
"$bin/Tavisent" 2>"$work/monitor.err" &
mon=$!
pids+=($mon)
"$bin/minimal_window" "$labels" 2>"$work/reference.err" &
ref=$!
pids+=($ref)
# A second yardstick: the same window whose last label is a clock changed every second.
"$bin/minimal_window" "$labels" --tick 2>"$work/tick.err" &
tick=$!
pids+=($tick)

# awk reads to the end, so xdotool never dies of a closed pipe when it finds more than one window.
window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | awk 'NR == 1'; }
wait_for 30 window_of "$mon" >/dev/null || fail "the monitor mapped no window"
wait_for 30 window_of "$ref" >/dev/null || fail "the reference mapped no window"
wait_for 30 window_of "$tick" >/dev/null || fail "the ticking reference mapped no window"
wait_for 10 grep -q "Tavisent starts" "$bin/Tavisent.log" || fail "the monitor logged no start"
sleep "$settle"

# The process and its descendants, the process first.
tree_of() {
  local all=("$1") i=0 p c
  while [ $i -lt ${#all[@]} ]; do
    p=${all[$i]}
    for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do all+=("$c"); done
    i=$((i + 1))
  done
  echo "${all[@]}"
}
kib() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
# "<rss KiB> <pss KiB> <processes> <threads> <names>" of a process tree.
memory_of() {
  local rss=0 pss=0 n=0 th=0 names="" p
  for p in $(tree_of "$1"); do
    rss=$((rss + $(kib "$p" Rss))); pss=$((pss + $(kib "$p" Pss))); n=$((n + 1))
    th=$((th + $(ls /proc/"$p"/task | wc -l)))
    names+="$(cat /proc/"$p"/comm 2>/dev/null),"
  done
  echo "$rss $pss $n $th ${names%,}"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
print_memory() {
  local label=$1 m
  read -r -a m <<<"$2"
  printf '%-34s RSS %6s MiB  PSS %6s MiB  %s process(es) [%s], %s threads\n' "$label" "$(mib "${m[0]}")" "$(mib "${m[1]}")" "${m[2]}" "${m[4]}" "${m[3]}"
}

start_mon=$(memory_of "$mon")
start_ref=$(memory_of "$ref")

# Start: the button at the window's bottom-left (twips 120,6240 size 855x325).
# A click can be lost (seen once in a dozen runs); Start is disabled once the job runs, so clicking
# again is harmless.
wid=$(window_of "$mon")
clicks=0
until grep -q "Testing begins" "$bin/Tavisent.log"; do
  [ "$clicks" -lt 5 ] || fail "five clicks on Start did not start the job"
  xdotool mousemove --window "$wid" 36 426 click 1
  clicks=$((clicks + 1))
  wait_for 3 grep -q "Testing begins" "$bin/Tavisent.log" || true
done
wait_for 150 grep -q "127.0.0.1" "$bin/Tavisent_PageLoad.log" 2>/dev/null || fail "the first probe logged no line within 150 s"
no_children() { [ "$(tree_of "$mon" | wc -w)" -eq 1 ]; }
wait_for 30 no_children || fail "the browser helper did not end after the first probe: $(memory_of "$mon")"
sleep "$settle"

job_mon=$(memory_of "$mon")
job_ref=$(memory_of "$ref")

# Per thread: "<tid> <context switches> <run time ns> <name>".
threads_of() {
  local t
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "${t##*/}" \
      "$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)" \
      "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null || echo 0)" \
      "$(tr ' ' '_' <"$t/comm" 2>/dev/null)"
  done
}
ticks_of() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)
requests_before=$(cat "$work/site/requests" 2>/dev/null || echo 0)
# A thread that ends takes its counts with it: the snapshots are taken every second and each thread
# keeps the last counts seen, so a pooled thread that ends within the interval is counted up to its
# last second.
latest() { awk '{ last[$1] = $0 } END { for (t in last) print last[t] }' "$@"; }
threads_of "$mon" >"$work/mon.0"; threads_of "$ref" >"$work/ref.0"; threads_of "$tick" >"$work/tick.0"
ticks_mon0=$(ticks_of "$mon"); ticks_ref0=$(ticks_of "$ref"); ticks_tick0=$(ticks_of "$tick")
t0=$(date +%s%N)
# perf, where it may count, as a second opinion: it also follows threads to their end.
perf_out=$work/perf.txt
if command -v perf >/dev/null && perf stat -e context-switches,task-clock -p "$mon" -o "$perf_out" -- true >/dev/null 2>&1; then
  perf stat -e context-switches,task-clock -p "$mon" -o "$perf_out" -- sleep "$seconds" >/dev/null 2>&1 &
  perf_pid=$!
else
  perf_pid=""
fi
largest_tree=1
cp "$work/mon.0" "$work/mon.seen"; cp "$work/ref.0" "$work/ref.seen"; cp "$work/tick.0" "$work/tick.seen"
end=$(( $(date +%s%N) + seconds * 1000000000 ))
while [ "$(date +%s%N)" -lt "$end" ]; do
  n=$(tree_of "$mon" | wc -w)
  [ "$n" -gt "$largest_tree" ] && largest_tree=$n
  threads_of "$mon" >>"$work/mon.seen"; threads_of "$ref" >>"$work/ref.seen"; threads_of "$tick" >>"$work/tick.seen"
  left=$(( (end - $(date +%s%N)) / 1000000 ))
  [ "$left" -gt 1000 ] && left=1000
  [ "$left" -gt 0 ] && sleep "$(awk -v m="$left" 'BEGIN { printf "%.3f", m / 1000 }')"
done
threads_of "$mon" >"$work/mon.end"; threads_of "$ref" >"$work/ref.end"; threads_of "$tick" >"$work/tick.end"
ticks_mon1=$(ticks_of "$mon"); ticks_ref1=$(ticks_of "$ref"); ticks_tick1=$(ticks_of "$tick")
t1=$(date +%s%N)
for who in mon ref tick; do latest "$work/$who.seen" "$work/$who.end" >"$work/$who.1"; done
[ -n "$perf_pid" ] && wait "$perf_pid" || true
requests=$(( $(cat "$work/site/requests" 2>/dev/null || echo 0) - requests_before ))
kill -0 "$mon" 2>/dev/null || fail "the monitor ended during the measurement"

# "<switches> <run ns> <threads started> <threads ended>" from the first snapshot ($1) to the last
# counts seen ($2), the threads alive at the end being $3; then a line per thread.
delta() {
  awk 'FILENAME == ARGV[1] { c[$1] = $2; r[$1] = $3; next }
       FILENAME == ARGV[3] { alive[$1] = 1; next }
       { if ($1 in c) { dc = $2 - c[$1]; dr = $3 - r[$1] } else { dc = $2; dr = $3; born++ }
         sc += dc; sr += dr; ids[$1] = 1
         line[$1] = sprintf("    %-18s tid %-8s %6d switches  %8.1f ms run", $4, $1, dc, dr / 1e6) }
       END { for (t in ids) if (!(t in alive)) { gone++; line[t] = line[t] " (ended)" }
             printf "%d %d %d %d\n", sc, sr, born + 0, gone + 0
             for (t in line) print line[t] }' "$1" "$2" "$3"
}
# report_idle <label> <who> <ticks>
report_idle() {
  local label=$1 who=$2 ticks=$3 sw run born gone
  read -r sw run born gone < <(delta "$work/$who.0" "$work/$who.1" "$work/$who.end" | head -1)
  awk -v l="$label" -v sw="$sw" -v run="$run" -v ticks="$ticks" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v gone="$gone" -v born="$born" 'BEGIN {
    s = (t1 - t0) / 1e9
    printf "%-34s %6.2f wake-ups/s (%d switches in %.1f s); CPU %.4f %% of a core (%d ticks of 1/%d s; run time %.1f ms = %.4f %%)", l, sw / s, sw, s, ticks / hz / s * 100, ticks, hz, run / 1e6, run / 1e9 / s * 100
    if (gone || born) printf "; threads started %d, ended %d", born, gone
    printf "\n" }'
  delta "$work/$who.0" "$work/$who.1" "$work/$who.end" | tail -n +2 | sort -k4 -rn
}

echo "Tavisent while a job waits between checks, beside a minimal Qt window with $labels labels, idle and"
echo "with its last label a clock changed each second (Xvfb, program folder $bin)"
echo "job: http://127.0.0.1:$port/ checked every minute, probed every 10 minutes, started by $clicks click(s) on Start;"
echo "the first probe's line:"
echo "    $(grep "127.0.0.1" "$bin/Tavisent_PageLoad.log" | head -1 | tr -d '\r')"
print_memory "at start, monitor tree:" "$start_mon"
print_memory "at start, reference:" "$start_ref"
print_memory "job between probes, monitor tree:" "$job_mon"
print_memory "same moment, reference:" "$job_ref"
read -r -a jm <<<"$job_mon"
awk -v r="${jm[0]}" 'BEGIN { printf "limit 45 MiB RSS for the tree: %s\n", (r / 1024 <= 45 ? "within" : "OVER") }'
echo "over the next $seconds s: largest monitor tree $largest_tree process(es); $requests request(s) reached the page (checks)"
report_idle "monitor:" mon $((ticks_mon1 - ticks_mon0))
report_idle "reference:" ref $((ticks_ref1 - ticks_ref0))
report_idle "reference with a clock label:" tick $((ticks_tick1 - ticks_tick0))
awk -v t0="$t0" -v t1="$t1" -v sw="$(delta "$work/mon.0" "$work/mon.1" "$work/mon.end" | head -1 | cut -d' ' -f1)" -v ticks=$((ticks_mon1 - ticks_mon0)) -v hz="$hz" 'BEGIN {
  s = (t1 - t0) / 1e9
  printf "limits: wake-ups <= 2/s: %s; CPU <= 0.05 %% of a core: %s\n", (sw / s <= 2 ? "within" : "OVER"), (ticks / hz / s * 100 <= 0.05 ? "within" : "OVER") }'
if [ -s "$perf_out" ]; then
  awk -v s="$seconds" '/context-switches/ { cs = $1 } /task-clock/ { tc = $1 }
    END { gsub(",", "", cs); gsub(",", "", tc); printf "perf stat of the monitor over %s s: %s context switches (%.2f/s), task-clock %s ms (%.4f %% of a core)\n", s, cs, cs / s, tc, tc / 10 / s }' "$perf_out"
fi
echo "machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
