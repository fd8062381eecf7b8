#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as the repository's .clang-format says, and lists the
# files that drift from it with the number of lines that would change. Exit status 0 when none drifts,
# 1 when some do, 2 when the check cannot run.
#   scripts/check-format.sh          list the drift
#   scripts/check-format.sh --diff   also show each drifting file's changes
#   scripts/check-format.sh --fix    rewrite the drifting files in place
set -euo pipefail

mode=check
case "${1:-}" in
  "") ;;
  --diff) mode=diff ;;
  --fix) mode=fix ;;
  *) echo "usage: $0 [--diff|--fix]" >&2; exit 2 ;;
esac

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (Debian package clang-format)" >&2
  exit 2
fi
if [ ! -f .clang-format ]; then
  echo "check-format: $root/.clang-format is missing" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.cxx' '*.h' '*.hpp')
drifting=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue # deleted in the work tree, not yet in the index
  if clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    continue
  fi
  drifting=$((drifting + 1))
  changed=$(clang-format --style=file "$f" | diff "$f" - | grep -c '^[<>]' || true)
  echo "$f: $changed lines differ"
  case $mode in
    diff) clang-format --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - || true ;;
    fix) clang-format --style=file -i "$f" ;;
  esac
done

if [ "$drifting" -eq 0 ]; then
  echo "check-format: all ${#files[@]} C++ files follow .clang-format"
  exit 0
fi
if [ "$mode" = fix ]; then
  echo "check-format: reformatted $drifting of ${#files[@]} C++ files"
  exit 0
fi
echo "check-format: $drifting of ${#files[@]} C++ files drift from .clang-format (scripts/check-format.sh --fix rewrites them)"
exit 1
