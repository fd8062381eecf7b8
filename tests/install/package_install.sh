#!/usr/bin/env bash
# `package_install.sh <build folder> <version>`: the package as a new user meets it. Builds the .deb,
# installs it with apt-get, runs the installed flow as a fresh non-root user (own HOME and XDG
# folders), removes the package again and checks that nothing of it is left under /usr or /etc.
# Needs root to install: anywhere else it skips (status 77) and says why. It never touches a Tavisent
# package that was installed before it ran.
set -uo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (this test runs as $(id -un))"
for tool in apt-get dpkg useradd userdel runuser Xvfb xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not available"
done
if dpkg-query -W -f='${Status}' tavisent 2>/dev/null | grep -q "installed"; then
  skip "a tavisent package is already installed on this machine; it is left alone"
fi

work=$(mktemp -d /tmp/tavisent-package.XXXXXX)
chmod 755 "$work"
user=tavisent-test-$$
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive timeout 120 apt-get purge -y -q -o DPkg::Lock::Timeout=60 tavisent >/dev/null 2>&1 ||
      timeout 60 dpkg --purge tavisent >/dev/null 2>&1
  fi
  if id "$user" >/dev/null 2>&1; then
    pkill -KILL -u "$user" 2>/dev/null
    userdel -r "$user" >/dev/null 2>&1 || userdel "$user" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
deb=$work/tavisent_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb")"

installed=1
DEBIAN_FRONTEND=noninteractive timeout 240 apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=60 "$deb" >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get install"; }
dpkg-query -L tavisent >"$work/files"
[ -x /usr/bin/Tavisent ] && [ -f /usr/libexec/tavisent/shdocvw.dll ] && [ -f /etc/tavisent/LocalMachine.reg ] ||
  fail "the package did not install its layout"

# A fresh user with a home of their own; the flow makes its own XDG folders inside it.
useradd --create-home --home-dir "$work/home" --shell /bin/bash "$user" || fail "useradd"
cp "$here/installed_flow.sh" "$here/site_server.py" "$work/home/"
chown "$user:" "$work/home/installed_flow.sh" "$work/home/site_server.py"
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" FLOW_TMP="$work/home" \
  timeout 240 bash "$work/home/installed_flow.sh" /usr/bin /usr/libexec/tavisent || fail "the installed flow, as $user"

DEBIAN_FRONTEND=noninteractive timeout 120 apt-get purge -y -q -o DPkg::Lock::Timeout=60 tavisent \
  >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get purge"; }
installed=0
left=()
while read -r path; do
  [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path")
done <"$work/files"
for dir in /usr/libexec/tavisent /etc/tavisent /usr/share/doc/tavisent; do
  [ -e "$dir" ] && left+=("$dir")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
echo "package install ok"
