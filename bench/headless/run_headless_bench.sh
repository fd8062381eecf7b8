#!/usr/bin/env bash
# Tavisent --headless while a job waits between checks, beside monit checking the same page at the
# same interval, both started together and measured over the same interval (one interleaved run):
#   - RSS (/proc/PID/status VmRSS) at the end;
#   - CPU (utime + stime from /proc/PID/stat) and wake-ups (voluntary + involuntary context switches
#     over /proc/PID/task/*/status) over the measured interval, after a settling time.
# The job: [Settings] WebSite is a local HTTP server started here, CheckMinutes=1, no probe; monit:
# "set daemon 60" and one "check host" with an HTTP request to the same page on a second port, so
# the requests each made are counted. No display, no session
# bus. The program runs from a copy of <build>/bin's program and components, so its logs are the
# bench's own.
# Usage: bench/headless/run_headless_bench.sh <build>/bin [seconds]     (default 120)
set -euo pipefail
bin=$(cd "${1:?usage: $0 <build>/bin [seconds]}" && pwd)
seconds=${2:-120}
settle=${SETTLE:-5}
command -v monit >/dev/null || { echo "$0: monit is not installed" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/program" "$work/config/Tavisent" "$work/site" "$work/monit"
for f in Tavisent msinet.ocx scrrun.dll mswinsck.ocx shdocvw.dll TavisentKeychain.so LocalMachine.reg; do
  cp "$bin/$f" "$work/program/"
done
echo ok > "$work/site/index.html"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# The same page on two ports, one for each, so the requests each made can be counted.
port=$(free_port)
monitport=$(free_port)
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" 2>"$work/tavisent.requests" >/dev/null &
pids+=($!)
python3 -m http.server "$monitport" --bind 127.0.0.1 --directory "$work/site" 2>"$work/monit.requests" >/dev/null &
pids+=($!)
sleep 1
printf '[Settings]\nWebSite=http://127.0.0.1:%s/\nCheckMinutes=1\nFailMinutes=1\n' "$port" \
  > "$work/config/Tavisent/Tavisent.ini"
cat > "$work/monit/monitrc" <<RC
set daemon 60
set pidfile $work/monit/monit.pid
set idfile $work/monit/monit.id
set statefile $work/monit/monit.state
set logfile $work/monit/monit.log
check host site with address 127.0.0.1
  if failed port $monitport protocol http request "/" then alert
RC
chmod 600 "$work/monit/monitrc"

env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" \
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" \
  "$work/program/Tavisent" --headless 2>"$work/headless.err" &
tavisent=$!
pids+=($tavisent)
monit -c "$work/monit/monitrc" -I >/dev/null 2>&1 &
monitpid=$!
pids+=($monitpid)
sleep "$settle"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'
}
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
t0=$(ticks "$tavisent"); m0=$(ticks "$monitpid")
tw0=$(switches "$tavisent"); mw0=$(switches "$monitpid")
sleep "$seconds"
t1=$(ticks "$tavisent"); m1=$(ticks "$monitpid")
tw1=$(switches "$tavisent"); mw1=$(switches "$monitpid")
hz=$(getconf CLK_TCK)
python3 - "$seconds" "$hz" "$t0" "$t1" "$m0" "$m1" "$tw0" "$tw1" "$mw0" "$mw1" "$(rss "$tavisent")" "$(rss "$monitpid")" <<'PY'
import sys
s, hz, t0, t1, m0, m1, tw0, tw1, mw0, mw1, tr, mr = map(float, sys.argv[1:])
def line(name, a, b, wa, wb, r):
    print(f"{name:10s} CPU {100 * (b - a) / hz / s:.3f} % of a core ({int(b - a)} ticks in {int(s)} s), "
          f"wake-ups {(wb - wa) / s:.2f}/s, RSS {r / 1024:.1f} MiB")
line("headless", t0, t1, tw0, tw1, tr)
line("monit", m0, m1, mw0, mw1, mr)
PY
echo "requests served over the whole run: headless $(grep -c '"GET' "$work/tavisent.requests" || true)," \
  "monit $(grep -c '"GET' "$work/monit.requests" || true)"
