# Sourced by the check-cycle bench scripts: a temporary home for the run (settings, caches, the
# servers' output), removed with every server started here when the script ends, and start_web.
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
peers="$here/../../tests/common/peers"
py=/usr/bin/python3
work=$(mktemp -d)
# A server started inside $(...), where `jobs` cannot see it, leaves its pid behind.
trap 'kill $(jobs -p) $(cat "$work"/*.pid 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# start_web NAME MODE [ARGS...]: http_peer.py in MODE; prints its port.
start_web() {
  local name=$1
  shift
  "$py" "$peers/http_peer.py" "$@" > "$work/$name.out" 2>&1 < /dev/null &
  echo $! > "$work/$name.pid"
  until grep -q '^PORT ' "$work/$name.out" 2>/dev/null; do sleep 0.05; done
  sed -n 's/^PORT //p' "$work/$name.out"
}
