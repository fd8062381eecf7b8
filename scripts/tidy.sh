#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of the tree that a build folder's
# compile database holds, in parallel; any finding fails.   scripts/tidy.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-test}" && pwd)
[[ -f $build/compile_commands.json ]] || { echo "tidy: no compile_commands.json in $build" >&2; exit 1; }
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
# The programs' and libraries' sources (not the tests, the benchmarks, nor the moc and rcc files
# generated in the build folder).
files="^$here/(components|mail|monitor|platform|regtool|secrets)/.*\.cpp$"
log=$(mktemp "${TMPDIR:-/tmp}/tavisent-tidy.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
if [[ -n $runner ]]; then
    "$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" -quiet "$files" >"$log" 2>&1 || status=$?
else
    jq -r '.[].file' "$build/compile_commands.json" | grep -E "$files" |
        xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet >"$log" 2>&1 || status=$?
fi
# Plain text, one line per finding, each once (a header's finding comes with every file including it).
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
findings=$(grep -E '^/.*(warning|error): .*\[[a-z]+-' "$log" | sort -u || true)
if ((status != 0)) || [[ -n $findings ]]; then
    echo "$findings"
    echo "tidy: $(grep -c . <<<"$findings") findings (exit $status)"
    exit 1
fi
echo "tidy: clean ($(jq -r '.[].file' "$build/compile_commands.json" | grep -cE "$files") files)"
