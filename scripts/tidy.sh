#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of the tree that a build folder's
# compile database holds, in parallel; any finding fails.   scripts/tidy.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-test}" && pwd)
[[ -f $build/compile_commands.json ]] || { echo "tidy: no compile_commands.json in $build" >&2; exit 1; }
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
# Our sources, not the moc and rcc files generated in the build folder.
files="^$here/(bench|components|mail|monitor|platform|regtool|secrets|tests)/.*\.cpp$"
log=$(mktemp "${TMPDIR:-/tmp}/tavisent-tidy.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
if [[ -n $runner ]]; then
    "$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" -quiet "$files" >"$log" 2>&1 || status=$?
else
    jq -r '.[].file' "$build/compile_commands.json" | grep -E "$files" |
        xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1 || status=$?
fi
findings=$(grep -cE '(warning|error): .*\[[a-z]+-' "$log" || true)
if ((status != 0 || findings != 0)); then
    grep -E -A3 '(warning|error): ' "$log" | head -200
    echo "tidy: $findings findings (exit $status)"
    exit 1
fi
echo "tidy: clean ($(jq -r '.[].file' "$build/compile_commands.json" | grep -cE "$files") files)"
