#!/usr/bin/env bash
# The installed program as a user meets it: `installed_flow.sh <bin folder> <private library folder>`.
# Runs as whoever calls it, in a fresh HOME and XDG folders of its own, under a private Xvfb:
#  - Corvanel registers the installed components;
#  - Tavisent, told to start at login and resume monitoring, maps its window, checks a loopback site,
#    and writes both logs under $XDG_STATE_HOME/Tavisent/ (none beside the program); the probe loads
#    the page through the installed browser helper;
#  - the autostart entry is there and valid, and goes when the option is turned off.
# Every wait is bounded; everything it started ends with it.
set -uo pipefail
bin=$1 private=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${FLOW_TMP:-${TMPDIR:-/tmp}}/tavisent-flow.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  for f in "$state/Tavisent.log" "$state/Tavisent_PageLoad.log" "$work/requests" "$work/tavisent.err"; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }
  done
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
waitfor() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_STATE_HOME=$HOME/.local/state XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
state=$XDG_STATE_HOME/Tavisent

# A display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
waitfor 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# The watched site.
python3 "$here/site_server.py" "$work/port" "$work/requests" &
pids+=($!)
waitfor 20 test -s "$work/port" || fail "the site did not start"
site="http://127.0.0.1:$(cat "$work/port")/"

# 1. Corvanel registers the components it was installed with.
"$bin/Corvanel" >"$work/corvanel.err" 2>&1 &
corvanel=$!
pids+=($corvanel)
# No window manager: the box gets the keyboard focus itself, then its default button the Return key.
waitfor 30 eval 'box=$(xdotool search --onlyvisible --name "^Registering DLLs$" 2>/dev/null | head -n 1);
  [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null' ||
  fail "Corvanel showed no box ($(cat "$work/corvanel.err"))"
waitfor 20 eval '! kill -0 $corvanel 2>/dev/null' || fail "Corvanel did not end after its box"
wait $corvanel || fail "Corvanel ended with status $?"
registry=$XDG_CONFIG_HOME/Tavisent/Components.ini
for file in scrrun.dll mswinsck.ocx msinet.ocx shdocvw.dll; do
  grep -q "=$private/$file\$" "$registry" 2>/dev/null || fail "Corvanel did not register $private/$file: $(cat "$registry" 2>&1)"
done

# 2. Tavisent with the saved settings: start at login, resume monitoring.
mkdir -p "$XDG_CONFIG_HOME/Tavisent"
cat >"$XDG_CONFIG_HOME/Tavisent/Tavisent.ini" <<INI
[Settings]
WebSite=$site
CheckMinutes=1
MinimizeToTray=0

[Options]
StartAtLogin=1
ResumeAtStart=1
INI
"$bin/Tavisent" >"$work/tavisent.err" 2>&1 &
tavisent=$!
pids+=($tavisent)
waitfor 30 eval 'xdotool search --onlyvisible --pid $tavisent >/dev/null 2>&1' || fail "the window did not map"
waitfor 30 grep -q -- "-Testing begins" "$state/Tavisent.log" 2>/dev/null || fail "the job did not resume"
waitfor 90 grep -q -- "$site" "$state/Tavisent_PageLoad.log" 2>/dev/null || fail "no page load was logged"
# The browser component the program loaded is the registered one, and its helper is the one beside it.
grep -v "^/favicon" "$work/requests" | grep -q "QtWebEngine" || fail "the page was not loaded by the browser helper"
for log in Tavisent.log Tavisent_PageLoad.log; do
  [ -e "$bin/$log" ] && fail "$log was written beside the program"
done
[ "$(stat -c %a "$state")" = 700 ] || fail "$state is not for the user alone"

entry=$XDG_CONFIG_HOME/autostart/org.tavisent.tavisent.desktop
[ -f "$entry" ] || fail "no autostart entry"
grep -q "^Exec=.*Tavisent --minimized$" "$entry" || fail "the autostart entry does not start Tavisent --minimized"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"

kill -TERM $tavisent
waitfor 30 eval '! kill -0 $tavisent 2>/dev/null' || fail "Tavisent did not end on SIGTERM"
grep -q -- "-Application closed" "$state/Tavisent.log" || fail "no closing entry"

# 3. The option off: the next start removes the entry.
sed -i 's/^StartAtLogin=1/StartAtLogin=0/; s/^ResumeAtStart=1/ResumeAtStart=0/' "$XDG_CONFIG_HOME/Tavisent/Tavisent.ini"
"$bin/Tavisent" >>"$work/tavisent.err" 2>&1 &
tavisent=$!
pids+=($tavisent)
waitfor 30 eval 'xdotool search --onlyvisible --pid $tavisent >/dev/null 2>&1' || fail "the window did not map again"
waitfor 10 eval '[ ! -e "$entry" ]' || fail "the autostart entry stayed after the option was turned off"
kill -TERM $tavisent
waitfor 30 eval '! kill -0 $tavisent 2>/dev/null' || fail "Tavisent did not end on SIGTERM"
[ -n "${FLOW_VERBOSE:-}" ] && { cat "$work/requests"; cat "$state/Tavisent.log"; cat "$state/Tavisent_PageLoad.log"; cat "$entry" 2>/dev/null; }
echo "installed flow ok"
