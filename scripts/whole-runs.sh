#!/usr/bin/env bash
# Runs every GoogleTest binary of a build folder whole, once, in a shuffled order, as a developer runs
# one by hand: faults that one process per test hides (a timer that fires into the next test, state
# a test leaves behind) show here. The seed is printed so a failing order can be run again:
#   scripts/whole-runs.sh [build folder] [seed]
# or WHOLE_RUN_SEED=<seed>. A test labelled `solo` owns its process by design and is left to ctest;
# a binary whose tests run serially under ctest runs alone here too.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-test}" && pwd)
seed=${2:-${WHOLE_RUN_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}}
jobs=${WHOLE_RUN_JOBS:-$(nproc)}
echo "whole runs: build $build, seed $seed (again: WHOLE_RUN_SEED=$seed $0 $build)"

logs=$(mktemp -d "${TMPDIR:-/tmp}/tavisent-whole-runs.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# One line per binary: serial flag, environment (JSON), solo filter, binary.
(cd "$build" && ctest --show-only=json-v1) | python3 -c '
import json, sys
binaries = {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not any(a.startswith("--gtest_filter=") for a in command[1:]):
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    b = binaries.setdefault(command[0], {"serial": False, "env": [], "solo": []})
    b["serial"] = b["serial"] or bool(props.get("RUN_SERIAL"))
    b["env"] = props.get("ENVIRONMENT", b["env"])
    if "solo" in props.get("LABELS", []):
        b["solo"].append(test["name"])
for path, b in sorted(binaries.items()):
    solo = ("-" + ":".join(b["solo"])) if b["solo"] else "*"
    print("serial" if b["serial"] else "parallel", json.dumps(b["env"]), solo, path, sep="\t")
' >"$logs/binaries"

run_one() { # one line of the list: serial flag, environment, filter, binary
    local env_json filter binary name log rc=0
    IFS=$'\t' read -r _ env_json filter binary <<<"$1"
    name=$(basename "$binary")
    log="$logs/$name.log"
    local -a env_args=()
    while IFS= read -r assignment; do
        [[ -n $assignment ]] && env_args+=("$assignment")
    done < <(jq -r '.[]' <<<"$env_json")
    local start=$SECONDS
    env ${env_args[@]+"${env_args[@]}"} timeout --kill-after=10 1200 "$binary" --gtest_shuffle \
        --gtest_random_seed="$seed" --gtest_filter="$filter" >"$log" 2>&1 || rc=$?
    if ((rc == 0)); then
        echo "whole run passed: $name ($((SECONDS - start)) s)"
    else
        echo "whole run FAILED: $name (exit $rc, seed $seed); its failures:"
        grep -E -A4 'Failure$|Sanitizer|Segmentation|Aborted' "$log" | head -60 || true
        grep -E '^\[  FAILED  \]' "$log" | sort -u | head -20 || true
        echo "--- the end of its output:"
        tail -n 30 "$log"
        touch "$logs/failed"
    fi
}
export -f run_one
export logs seed

grep -P '^parallel\t' "$logs/binaries" | xargs -d '\n' -r -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
while IFS= read -r line; do
    run_one "$line"
done < <(grep -P '^serial\t' "$logs/binaries" || true)

if [[ -e $logs/failed ]]; then
    echo "whole runs: some binaries failed (seed $seed)"
    exit 1
fi
echo "whole runs: every binary passed (seed $seed)"
