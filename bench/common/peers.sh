# Sourced by bench scripts that run a loopback server of their own.

# peers_work_folder: sets work to a new temporary folder, removed with every server start_peer
# started when the bench ends.
peers_work_folder() {
  work=$(mktemp -d)
  trap 'stop_peers; rm -rf "$work"' EXIT
}

# start_peer NAME COMMAND...: runs COMMAND (a server that prints "PORT <n>" once it listens) in the
# background, its output in $work/NAME.out and its pid in $work/NAME.pid, and prints the port; gives
# up after 10 s. Its pid is left in a file because a server started inside $(...) is not one of the
# script's jobs.
start_peer() {
  local name=$1 _
  shift
  "$@" > "$work/$name.out" 2> "$work/$name.err" < /dev/null &
  echo $! > "$work/$name.pid"
  for _ in $(seq 1 200); do
    grep -q '^PORT ' "$work/$name.out" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^PORT ' "$work/$name.out" || { echo "$0: the $name server did not start: $(cat "$work/$name.err")" >&2; return 1; }
  sed -n 's/^PORT //p' "$work/$name.out"
}

# stop_peers: ends every server start_peer started.
stop_peers() {
  kill $(cat "$work"/*.pid 2>/dev/null) 2>/dev/null || true
}
