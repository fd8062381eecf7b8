#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Tavisent need.
# Both README commands and CI go through this script, so a fresh machine gets the same set.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libxkbcommon-dev libqt6opengl6-dev libgl-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  libpulse-dev pulseaudio pulseaudio-utils
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool xdg-utils fonts-dejavu-core
  python3 python3-aiosmtpd postfix
  smbclient samba
  iproute2 util-linux procps openssl curl tinyproxy python3-dbus
  qt6-charts-dev qtkeychain-qt6-dev gnome-keyring dbus-daemon libxcb1-dev
  # the StatusNotifierWatcher of the tray's tests runs a GLib main loop (python3-dbus as well)
  python3-gi
  zlib1g-dev                   # the transfer component undoes gzip bodies
  prometheus-blackbox-exporter # the page checks' tests compare verdicts with it
  monit                        # and with monit's content rule
  # tests: a real notification server on a private bus, and dbus-monitor to read what crossed it
  dunst
  dbus-bin
  prometheus python3-yaml # the export's tests: each file read by its tool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# postfix asks a question on install; answer it for a machine that only needs smtp-sink.
echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
