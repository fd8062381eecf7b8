#!/usr/bin/env bash
# Starts the real monitor with an empty settings store and reports whether QtWebEngine is mapped
# into it once its start-up is complete (the start entry is in its event log).
# Usage: bench/probe/check_startup_maps.sh <build>/bin
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config" "$work/runtime" "$work/cache"; chmod 700 "$work/runtime"
cp "$bin"/Tavisent "$bin"/*.dll "$bin"/*.ocx "$work/program/" 2>/dev/null || true
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" \
  QT_QPA_PLATFORM=offscreen "$work/program/Tavisent" 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  grep -q "Tavisent starts" "$work/program/Tavisent.log" 2>/dev/null && break
  sleep 0.05
done
sleep 1
if grep -q -i webengine "/proc/$pid/maps"; then echo "QtWebEngine at start-up: mapped"; else echo "QtWebEngine at start-up: not mapped"; fi
echo "shdocvw.dll beside the monitor: $([ -f "$work/program/shdocvw.dll" ] && echo present || echo absent)"
kill -TERM "$pid"; wait "$pid" || true
