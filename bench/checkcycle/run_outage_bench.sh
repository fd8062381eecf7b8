#!/usr/bin/env bash
# Figures of checks against servers that fail without refusing, on the real window and components.
# Usage: bench/checkcycle/run_outage_bench.sh <build>/bin [flood-seconds] [dropped-alerts]
#   flood        CPU of a running job whose check meets interim answers without end, over 60 s from
#                Start: a flood as fast as the monitor takes it, and one paced to last the whole
#                60 s deadline within the 64 KiB header budget; then one such request's own cost
#   dropped      a check of a server that drops the connection attempts (a full accept queue) to the
#                alert e-mail accepted by a loopback SMTP server, local message off
# The dropped run owns port 25 in a private network namespace (unshare -n as root, -rn otherwise).
set -euo pipefail
bin=$(cd "$1" && pwd)
flood_seconds=${2:-60}
dropped=${3:-3}
. "$(dirname "$0")/common.sh"

flood_port=$(start_web flood flood)
# 25 bytes an answer every 23 ms: 65 KB in 60 s, just within the budget.
paced_port=$(start_web paced interim 0 0.023)

echo "== flood (interim answers as fast as they are taken)"
QT_QPA_PLATFORM=offscreen "$bin/checkcycle_bench" flood "$flood_seconds" "http://127.0.0.1:$flood_port/" 2>/dev/null
echo "== flood (interim answers paced to last the deadline)"
QT_QPA_PLATFORM=offscreen "$bin/checkcycle_bench" flood "$flood_seconds" "http://127.0.0.1:$paced_port/" 2>/dev/null
echo "== one request against the fast flood"
QT_QPA_PLATFORM=offscreen "$bin/checkcycle_bench" floodchecks 20 "http://127.0.0.1:$flood_port/" 2>/dev/null

echo "== dropped"
mode=-rn; [ "$(id -u)" -eq 0 ] && mode=-n
unshare $mode bash -c '
  set -euo pipefail
  ip link set lo up
  mkdir -p "$1/mail"
  "$2" "$3/smtp_peer.py" 127.0.0.1 25 "$1/mail" > "$1/smtp.out" &
  "$2" "$6/dropping_listener.py" > "$1/dropping.out" &
  until grep -q READY "$1/smtp.out" 2>/dev/null && grep -q "^PORT " "$1/dropping.out" 2>/dev/null; do
    sleep 0.05
  done
  port=$(sed -n "s/^PORT //p" "$1/dropping.out")
  QT_QPA_PLATFORM=offscreen "$4/checkcycle_bench" dropped "$5" "http://127.0.0.1:$port/" "$1/smtp.out" 2>/dev/null
  kill %1 %2
' _ "$work" "$py" "$peers" "$bin" "$dropped" "$here"
