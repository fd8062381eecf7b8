#!/usr/bin/env bash
# The package's size and what it pulls into a fresh Debian 12 desktop, beside the run command's list.
# Usage: bench/install/run_package_bench.sh <build folder>
# Builds the .deb with CPack. "A fresh Debian 12 with a desktop" is apt's own answer, simulated from
# the machine's package lists: the packages of priority required and important plus task-gnome-desktop
# (with its recommends, as the installer puts them) are marked installed in a private dpkg status file,
# then `apt-get -s install` says what each further install adds. Nothing on the machine is changed.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null)
deb=$(ls "$work"/tavisent_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"

: >"$work/empty"
base=$(apt-cache dumpavail | awk '/^Package:/ { p = $2 } /^Priority: (required|important)/ { print p }' | sort -u)
# shellcheck disable=SC2086
apt-get -s -o Dir::State::status="$work/empty" install $base task-gnome-desktop 2>/dev/null | grep "^Inst" >"$work/desktop"
python3 "$here/fresh_desktop_status.py" "$work/desktop" "$work/status"
echo "fresh desktop (simulated): $(wc -l <"$work/desktop") packages"

pulls() { apt-get -s -o Dir::State::status="$work/status" install "$@" 2>/dev/null | grep -c "^Inst" || true; }
# The two lists, read from the install script without running it.
lists=$(sed -n '/^run_packages=(/,/^)/p; /^test_packages=(/,/^)/p' "$here/../../scripts/install-deps.sh")
run=$(sed -n '/^run_packages=(/,/^)/p' <<<"$lists" | sed '1d;$d; s/#.*//')
test=$(sed -n '/^test_packages=(/,/^)/p' <<<"$lists" | sed '1d;$d; s/#.*//')
echo "apt-get install ./$(basename "$deb") (recommends too): $(pulls "$deb") packages"
echo "same, --no-install-recommends: $(pulls --no-install-recommends "$deb") packages"
# shellcheck disable=SC2086
echo "run command's list (install-deps.sh --run, --no-install-recommends): $(pulls --no-install-recommends $run) packages"
# shellcheck disable=SC2086
echo "test command's lists (install-deps.sh --test): $(pulls --no-install-recommends $run $test) packages"
