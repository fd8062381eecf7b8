#!/usr/bin/env bash
# The check cycle's figures, on the real window and components against loopback servers.
# Usage: bench/checkcycle/run_checkcycle_bench.sh <build>/bin [idle-seconds] [checks] [alerts]
#   idle   CPU of a monitor running a job for 60 s between checks (Xvfb display)
#   check  one check, Execute to state 12, next to curl's time_starttransfer, interleaved
#   alert  refused check to the alert e-mail accepted by a loopback SMTP server, local message off
# The alert run owns port 25 in a private network namespace (unshare -n as root, -rn otherwise).
set -euo pipefail
bin=$(cd "$1" && pwd)
idle_seconds=${2:-60}
checks=${3:-200}
alerts=${4:-50}
. "$(dirname "$0")/common.sh"

port=$(start_web web ok)
url="http://127.0.0.1:$port/"

echo "== idle (with the page-load probe of the job's start, then without any probe)"
for probe in probe noprobe; do
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    "$bin/checkcycle_bench" idle "$idle_seconds" "$url" "$probe" 2>/dev/null | grep '^idle'
done

echo "== check"
QT_QPA_PLATFORM=offscreen "$bin/checkcycle_bench" check "$checks" "$url" 2>/dev/null

echo "== alert"
mode=-rn; [ "$(id -u)" -eq 0 ] && mode=-n
unshare $mode bash -c '
  set -euo pipefail
  ip link set lo up
  mkdir -p "$1/mail"
  "$2" "$3/smtp_peer.py" 127.0.0.1 25 "$1/mail" > "$1/smtp.out" &
  until grep -q READY "$1/smtp.out" 2>/dev/null; do sleep 0.05; done
  QT_QPA_PLATFORM=offscreen "$4/checkcycle_bench" alert "$5" "$1/smtp.out" 2>/dev/null
  kill %1
' _ "$work" "$py" "$peers" "$bin" "$alerts"
