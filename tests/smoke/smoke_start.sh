#!/usr/bin/env bash
# Starts the real monitor on the offscreen platform from a copy of the program's folder, waits for its
# start entry, asks it to end as a logout would, and checks that it saved and logged its closing.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
# The window is a part of its own beside the program.
cp "$bin/Tavisent" "$bin/TavisentWindow.so" "$bin"/*.dll "$bin"/*.ocx "$work/program/" 2>/dev/null || cp "$bin/Tavisent" "$bin/TavisentWindow.so" "$bin"/*.dll "$work/program/"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=offscreen
"$work/program/Tavisent" &
pid=$!
log="$work/program/Tavisent.log"
for _ in $(seq 1 200); do
  grep -q -- "-Tavisent starts" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q -- "-Tavisent starts" "$log" || { echo "no start entry in $log"; exit 1; }
# The sound library is opened at the first tone, not at start.
if grep -q "libpulse-simple" "/proc/$pid/maps"; then echo "the sound library is loaded at start"; exit 1; fi
# So are the chart and the secret store, as parts of their own (which this copy does not even hold),
# and the network module (the listener for later starts is a plain local socket).
for lib in libQt6Charts libqt6keychain libQt6Network; do
  if grep -q "$lib" "/proc/$pid/maps"; then echo "$lib is loaded at start"; exit 1; fi
done
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "monitor did not end after SIGTERM"; exit 1; fi
wait "$pid" || { echo "monitor exited with $?"; exit 1; }
tail -c 40 "$log" | grep -q -- "-Application closed       OK" || { echo "no closing entry"; cat "$log"; exit 1; }
grep -q "CheckMinutes=1" "$work/config/Tavisent/Tavisent.ini" || { echo "settings not saved"; exit 1; }
echo "smoke start ok"
