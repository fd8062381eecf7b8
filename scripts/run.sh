#!/usr/bin/env bash
# Installs what is missing, builds, and starts the monitor on this desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --run
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build"
# The monitor itself says in one line when there is no display, and picks XWayland on Wayland.
exec "$here/build/bin/Tavisent"
