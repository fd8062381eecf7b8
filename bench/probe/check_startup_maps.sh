#!/usr/bin/env bash
# What the programs a user starts map: the monitor once its start-up is complete (the start entry is
# in its event log), and the registration tool Corvanel once it has registered shdocvw.dll (its box
# then waits for a click). Neither may map QtWebEngine or a GL implementation (Mesa's libGLX_mesa,
# libEGL_mesa, a *_dri.so, libgallium, libLLVM, libglapi); the GL dispatch stubs that Qt Gui links
# (libGLX, libEGL, libOpenGL, libGLdispatch) are in every Qt program and load no driver.
# Usage: bench/probe/check_startup_maps.sh <build>/bin
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/config" "$work/runtime" "$work/cache"; chmod 700 "$work/runtime"
cp "$bin"/Tavisent "$bin"/TavisentWindow.so "$bin"/Corvanel "$bin"/TavisentBrowser "$bin"/*.dll "$bin"/*.ocx "$work/program/" 2>/dev/null || true
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen
pattern='webengine|libGLX_mesa|libEGL_mesa|_dri\.so|libgallium|libLLVM|libglapi'

report() { # <name> <pid>
  local found
  found=$(grep -i -o -E "/[^ ]*(${pattern})[^ ]*" "/proc/$2/maps" | sort -u | tr '\n' ' ' || true)
  echo "$1: engine or GL implementation mapped: ${found:-none}"
}

"$work/program/Tavisent" 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  grep -q "Tavisent starts" "$work/program/Tavisent.log" 2>/dev/null && break
  sleep 0.05
done
sleep 1
report "monitor after start-up" "$pid"
kill -TERM "$pid"; wait "$pid" || true

"$work/program/Corvanel" 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  grep -q "SHDocVw.InternetExplorer" "$work/config/Tavisent/Components.ini" 2>/dev/null && break
  sleep 0.05
done
sleep 0.5
echo "Corvanel: shdocvw.dll registered: $(grep -c "SHDocVw.InternetExplorer" "$work/config/Tavisent/Components.ini" 2>/dev/null || echo 0) record"
# The tool unloads each library once registered; what loading it brings is what it links.
echo "shdocvw.dll links: $(ldd "$bin/shdocvw.dll" | grep -o -E 'libQt6[A-Za-z]+' | sort -u | tr '\n' ' ')"
report "Corvanel after registering" "$pid"
kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
