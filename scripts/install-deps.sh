#!/usr/bin/env bash
# The Debian packages Tavisent needs, in two lists: what building and running the program need, and the
# peers its tests talk to. `install-deps.sh --run` (the run command) installs the first list only, so a
# desktop that only wants the monitor gets no test server and no service; without an argument (the
# test command, CI) both lists are installed.
set -euo pipefail

# Building and running: compilers, Qt and the libraries the programs link, and the programs they start
# (smbclient for network messages, xdg-utils to open a log). No service.
run_packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libxkbcommon-dev libqt6opengl6-dev libgl-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  libpulse-dev
  xdg-utils fonts-dejavu-core
  smbclient
  qt6-charts-dev qtkeychain-qt6-dev libxcb1-dev
  qt6-svg-dev  # the desktop icon's scalable file is drawn at build time
  zlib1g-dev   # the transfer component undoes gzip bodies
)

# Testing: the format check, GoogleTest, a display and the real peers the tests start on loopback or a
# private bus (mail, proxy, Samba, sound, secret store, notifications, monitors), and the package checks.
test_packages=(
  clang-format
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool
  pulseaudio pulseaudio-utils
  python3 python3-aiosmtpd postfix
  samba
  iproute2 util-linux procps openssl curl tinyproxy python3-dbus
  gnome-keyring dbus-daemon
  dunst prometheus-blackbox-exporter monit prometheus
  icinga2-bin     # the export's Icinga 2 definitions are checked by icinga2 daemon -C
  icinga2-common  # the Icinga Template Library those definitions are checked with
  nagios4-core    # the export's Nagios definitions are checked by nagios4 -v
  lintian desktop-file-utils appstream
  python3-gi   # the tray tests' StatusNotifierWatcher runs a GLib main loop
  dbus-bin     # dbus-monitor reads what crossed the notification tests' bus
  python3-yaml # the export's Gatus file is read back
  at-spi2-core # the accessibility bus and registry the screen-reader walk reads the windows through
  python3-pyatspi # the screen-reader walk's client
  gir1.2-atspi-2.0 # pyatspi's typelib
  weston # a headless Wayland compositor for the window under Wayland
  qt6-wayland # Qt's Wayland plugin, for the window under weston
  monitoring-plugins-basic # check_http (the monitoring plugins ship it here) judges the pages of Tavisent --check
  clang              # the fuzz build (scripts/fuzz.sh) is built with clang
  libclang-rt-14-dev # libFuzzer and the sanitizer runtimes of the fuzz build
  ccache       # the sanitizer build shares the compiler's cache with the ordinary one
  clang-tidy   # the static analysis of scripts/test.sh (run-clang-tidy comes with it)
  jq           # scripts/whole-runs.sh reads the tests' environment from ctest's listing
  faketime     # libfaketime moves the headless face's wall clock as a sleep does, for the resume test
)

case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  "" | --test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--run | --test]" >&2; exit 2 ;;
esac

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
if printf '%s\n' "${missing[@]}" | grep -qx postfix; then
  echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
