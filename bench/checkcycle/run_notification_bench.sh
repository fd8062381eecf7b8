#!/usr/bin/env bash
# Outage to the first desktop notification on the bus, the mail server refusing connections too.
# Usage: bench/checkcycle/run_notification_bench.sh <build>/bin [alerts]
# A private session bus (dbus-run-session) on an Xvfb display, dunst as the notification server and
# dbus-monitor printing every Notify call with its time on the bus.
set -euo pipefail
bin=$(cd "$1" && pwd)
alerts=${2:-20}
. "$(dirname "$0")/common.sh"

xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  set -euo pipefail
  dunst -conf /dev/null > /dev/null 2>&1 &
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.Notifications 2>/dev/null | grep -q true; do sleep 0.05; done
  dbus-monitor --monitor "interface=org.freedesktop.Notifications,member=Notify" > "$1/monitor.log" 2>&1 &
  until [ -s "$1/monitor.log" ]; do sleep 0.05; done
  QT_QPA_PLATFORM=offscreen "$2/checkcycle_bench" notify "$3" "$1/monitor.log" 2>/dev/null
  kill $(jobs -p) 2>/dev/null || true
' _ "$work" "$bin" "$alerts"
