#!/bin/sh
# The user unit as the package installs it, checked by systemd itself: systemd-analyze verify --user.
# The unit starts /usr/bin/Tavisent, which a build tree has not installed, so the copy verified starts
# the program just built; everything else is the unit's own.
#   user_unit.sh UNIT PROGRAM
set -eu
unit=$1
program=$2
grep -qx 'ExecStart=/usr/bin/Tavisent --headless' "$unit" || { echo "the unit does not start Tavisent --headless" >&2; exit 1; }
grep -qx 'WantedBy=default.target' "$unit" || { echo "the unit is not wanted by the user's default target" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s#^ExecStart=/usr/bin/Tavisent #ExecStart=$program #" "$unit" > "$work/tavisent.service"
# A runtime folder of its own, so the verification needs no running user manager.
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" systemd-analyze verify --user --man=no "$work/tavisent.service" 2> "$work/said" || {
  cat "$work/said" >&2
  exit 1
}
# systemd-analyze warns without failing; a warning about the unit is a fault of the unit.
if grep -q 'tavisent.service' "$work/said"; then
  cat "$work/said" >&2
  exit 1
fi
