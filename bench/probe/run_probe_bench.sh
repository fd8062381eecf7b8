#!/usr/bin/env bash
# The probe's figures: accuracy against Navigation Timing (20 probes) and memory over 100 probes.
# Usage: bench/probe/run_probe_bench.sh <build>/bin
set -euo pipefail
bin=$(cd "$1" && pwd)
export QT_QPA_PLATFORM=offscreen
"$bin/probe_bench" accuracy "$bin" 20 2>/dev/null
"$bin/probe_bench" leak "$bin" 100 2>/dev/null
"$(dirname "$0")/check_startup_maps.sh" "$bin"
