#!/usr/bin/env bash
# One program, one command line: `command_line.sh <program> help|version|unknown`.
# The program runs with no display and its own empty config folder; it must answer on the right stream
# with the right status, open no window and leave no component registered behind.
set -uo pipefail
program=$1 case=$2
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"; }
fail() { echo "$name $case: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

case $case in
  help)
    run --help; rc=$?
    [ $rc -eq 0 ] || fail "status $rc"
    grep -q "^Usage: .*$name \[options\]" "$work/out" || fail "no usage line on standard output"
    grep -q -- "--version" "$work/out" || fail "help does not list --version"
    if [ "$name" = Tavisent ]; then grep -q -- "--minimized" "$work/out" || fail "help does not list --minimized"; fi
    [ -s "$work/err" ] && fail "wrote to standard error" ;;
  version)
    run --version; rc=$?
    [ $rc -eq 0 ] || fail "status $rc"
    [ "$(cat "$work/out")" = "$name $EXPECTED_VERSION" ] || fail "not '$name $EXPECTED_VERSION'"
    [ -s "$work/err" ] && fail "wrote to standard error" ;;
  unknown)
    run --no-such-option; rc=$?
    [ $rc -eq 2 ] || fail "status $rc, not 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "the error is not one line"
    grep -q "no-such-option" "$work/err" || fail "the error does not name the option"
    [ -s "$work/out" ] && fail "wrote to standard output" ;;
  *) echo "unknown case $case"; exit 1 ;;
esac
# Nothing registered, no settings written, no log kept.
if [ -e "$XDG_CONFIG_HOME/Tavisent/Components.ini" ]; then fail "components were registered"; fi
if [ -n "$(ls -A "$XDG_CONFIG_HOME" 2>/dev/null)" ] || [ -n "$(ls -A "$XDG_STATE_HOME" 2>/dev/null)" ]; then
  fail "wrote $(find "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" 2>/dev/null | tr '\n' ' ')"
fi
exit 0
