#!/usr/bin/env bash
# The mail sender's figures: CPU during a slow session, a 64 MiB attachment against Python's smtplib
# side by side, and a session with 1,000 recipients. Prints the figures as Markdown.
#   bench/mail/run_mail_bench.sh [BIN_DIR] [RUNS]
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
chmod 755 "$work" # smtp-sink writes its dumps as nobody
# Servers started in command substitutions run in subshells, so their ids go to a file.
cleanup() {
  [ -f "$work/pids" ] && while read -r p; do kill "$p" 2>/dev/null || true; done < "$work/pids"
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"

field() { $py -c "import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])" "$1" "$2"; }
free_port() { $py -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"; }
wait_port() { for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }
start_sink() { # folder, extra args...
  local dir=$1; shift
  mkdir -p "$dir" && chmod 777 "$dir"
  local port; port=$(free_port)
  /usr/sbin/smtp-sink -u nobody -d "$dir/%M." "$@" 127.0.0.1:"$port" 10 >/dev/null 2>&1 &
  echo $! >> "$work/pids"
  wait_port "$port"
  echo "$port"
}

echo "### CPU during a session against a server that waits 1 s before each reply"
$py "$here/slow_smtp.py" 1 > "$work/slow.port" &
echo $! >> "$work/pids"
for _ in $(seq 100); do [ -s "$work/slow.port" ] && break; sleep 0.05; done
slow=$(cat "$work/slow.port")
out=$("$bin/mail_bench" session "$slow")
wall=$(field "$out" wall_ms); cpu=$(field "$out" cpu_ms)
echo "- wall **${wall} ms**, CPU **${cpu} ms** = **$($py -c "print(f'{100*$cpu/$wall:.2f}')") %** of wall time"

echo
echo "### 64 MiB attachment to smtp-sink, side by side with Python's smtplib ($runs runs)"
head -c $((64 * 1024 * 1024)) /dev/urandom > "$work/att.bin"
sink=$(start_sink "$work/dump")
ours=(); theirs=(); grow=()
for i in $(seq "$runs"); do
  out=$("$bin/mail_bench" attach "$sink" "$work/att.bin")
  ours+=("$(field "$out" wall_ms)")
  grow+=("$(( ($(field "$out" rss_peak_kb) - $(field "$out" rss_before_kb)) ))")
  rm -f "$work"/dump/*
  out=$($py "$here/smtplib_send.py" "$sink" "$work/att.bin")
  theirs+=("$(field "$out" send_ms)")
  rm -f "$work"/dump/*
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mo=$(median "${ours[@]}"); mt=$(median "${theirs[@]}"); mg=$(median "${grow[@]}")
echo "- clsSendMail: median **${mo} ms** (runs: ${ours[*]} ms); smtplib send: median **${mt} ms** (runs: ${theirs[*]} ms); ratio **$($py -c "print(f'{$mo/$mt:.2f}')")**"
echo "- peak RSS above RSS before the session: median **$((mg / 1024)) MiB** (${mg} KiB; runs: ${grow[*]} KiB)"

echo
echo "### 1,000 recipients to smtp-sink"
rsink=$(start_sink "$work/rdump")
out=$("$bin/mail_bench" recipients "$rsink" 1000)
dump=$(ls "$work"/rdump/* | head -1)
counts=$($py - "$dump" <<'PY'
import email, sys
from email import policy
m = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=policy.default)
rcpt = m.get_all("X-Rcpt-Args") or []
to = [a.addr_spec for a in m["To"].addresses]
want = [f"person{i}@example.test" for i in range(1000)]
print(len(rcpt), len(to), "all" if to == want else "NOT all")
PY
)
read -r nrcpt nto same <<< "$counts"
echo "- session **$(field "$out" wall_ms) ms**, message boxes $(field "$out" boxes); envelope recipients **$nrcpt**; \"To: \" addresses **$nto** ($same of person0 … person999, in order)"
