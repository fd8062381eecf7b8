#!/usr/bin/env bash
# Outage to the webhook's request at a loopback receiver, on the real window and components.
# Usage: bench/outbound/run_webhook_bench.sh <build>/bin [count]
set -euo pipefail
bin=$(cd "$1" && pwd)
count=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill %1 2>/dev/null || true; rm -rf "$work"' EXIT
python3 "$here/receiver.py" > "$work/receiver.log" &
until grep -q "^PORT " "$work/receiver.log" 2>/dev/null; do sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/receiver.log")
QT_QPA_PLATFORM=offscreen "$bin/webhook_bench" "$count" "http://127.0.0.1:$port/hook" "$work/receiver.log" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$bin/webhook_bench" 5 "http://127.0.0.1:$port/hook" "$work/receiver.log" held 2>/dev/null
