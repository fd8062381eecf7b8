#!/usr/bin/env bash
# The page checks' figures, on the real transfer component against a loopback page server.
# Usage: bench/pagechecks/run_pagechecks_bench.sh <build>/bin [checks]
#   content  one check with the content rule on a 1 MiB page (the text at its end) next to
#            `curl -s URL | grep -q TEXT`, interleaved
#   memory   resident memory above idle during a check of a 10 MiB page (the text at its end)
set -euo pipefail
bin=$(cd "$1" && pwd)
checks=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/peers.sh"
peers_work_folder
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
port=$(start_peer pages python3 "$here/../../tests/monitor/job/peers/page_server.py")
text="Welcome to the shop"
"$bin/pagechecks_bench" content "$checks" "http://127.0.0.1:$port/onemib" "$text" 2>/dev/null
for i in 1 2 3; do
  "$bin/pagechecks_bench" memory "http://127.0.0.1:$port/tenmib" "$text" 2>/dev/null
done
