#!/usr/bin/env bash
# Kept for the command that older figures name: start-up is now measured side by side with its
# reference by run_startup_bench.sh, which this runs.
# Usage: bench/startup/measure_startup.sh <build>/bin [runs]
exec "$(cd "$(dirname "$0")" && pwd)/run_startup_bench.sh" "$@"
