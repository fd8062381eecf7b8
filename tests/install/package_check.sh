#!/usr/bin/env bash
# `package_check.sh <build folder> <version>`: builds the Debian package with CPack and checks it as the
# archive would: lintian reports no error and no missing hardening flag, the desktop entry and the
# AppStream data validate, the dependencies come from the binaries plus the programs the monitor
# starts, and no test peer is one.
set -uo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
deb=$work/tavisent_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

lintian --display-info --fail-on error "$deb" | tee "$work/lintian.log" || fail "lintian reports an error"
# The programs are built with the hardening flags: no tag of lintian's hardening family, at any level
# (hardening-no-bindnow is only information, so it is asked for with --display-info).
if grep -E ': hardening-' "$work/lintian.log"; then
  fail "lintian finds a program built without a hardening flag"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libqt6webenginecore6 libqt6webenginecore6-bin libqt6keychain1 libc6 \
  smbclient xdg-utils; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
twice=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names a package twice: $twice"
for peer in samba postfix tinyproxy python3-aiosmtpd gnome-keyring pulseaudio xvfb dunst monit prometheus; do
  grep -q "\b$peer\b" <<<"$depends" && fail "a test peer is a dependency: $peer"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.tavisent.tavisent.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$work/root/usr/share/metainfo/org.tavisent.tavisent.metainfo.xml" ||
  fail "appstreamcli validate"
# The headless face's user unit, where systemd looks for the units packages ship.
unit="$work/root/usr/lib/systemd/user/tavisent.service"
[ -f "$unit" ] || fail "the package has no usr/lib/systemd/user/tavisent.service"
"$(dirname "$0")/user_unit.sh" "$unit" "$work/root/usr/bin/Tavisent" || fail "the user unit does not verify"
echo "package ok: $(basename "$deb"), $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
