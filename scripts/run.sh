#!/usr/bin/env bash
# Installs what is missing, builds, and starts the monitor on this desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tavisent needs a desktop: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
# Window placement and 'always on top' need X11; on Wayland, XWayland provides it.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec "$here/build/bin/Tavisent"
