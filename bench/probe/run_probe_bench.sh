#!/usr/bin/env bash
# The probe's figures: accuracy, helper start, event-loop stalls and RSS over 20 probes; RSS over
# 100 probes; the monitor's CPU over a probe of a busy page; what the monitor and the registration
# tool map.
# Usage: bench/probe/run_probe_bench.sh <build>/bin
set -euo pipefail
bin=$(cd "$1" && pwd)
export QT_QPA_PLATFORM=offscreen
"$bin/probe_bench" accuracy "$bin" 20 2>/dev/null
"$bin/probe_bench" leak "$bin" 100 2>/dev/null
"$bin/probe_bench" busy "$bin" 2 2>/dev/null
"$(dirname "$0")/check_startup_maps.sh" "$bin"
