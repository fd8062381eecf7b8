#!/usr/bin/env bash
# Outage to the webhook's request at a loopback receiver, on the real window and components.
# Usage: bench/outbound/run_webhook_bench.sh <build>/bin [count]
set -euo pipefail
bin=$(cd "$1" && pwd)
count=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/peers.sh"
peers_work_folder
port=$(start_peer receiver python3 "$here/receiver.py")
QT_QPA_PLATFORM=offscreen "$bin/webhook_bench" "$count" "http://127.0.0.1:$port/hook" "$work/receiver.out" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$bin/webhook_bench" 5 "http://127.0.0.1:$port/hook" "$work/receiver.out" held 2>/dev/null
