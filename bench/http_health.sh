#!/usr/bin/env bash
# GET /v1/health under `wrk -t2 -c32 -d5s`: the gateway's HTTP server (stub handler, one core thread,
# every time-out and check on) against nginx with one worker serving the same 11 bytes, measured in
# the same run, rounds alternating. Prints requests per second and latency (p50, p99) per round, the
# medians, and the ratio to nginx (goal: at least 0.6). Run by hand; needs wrk, nginx is optional
# (apt-get install wrk nginx). With --program the gateway is the velmora-gateway program itself, on a
# fresh data folder, with its whole voice API and host.
#   bench/http_health.sh [--program] [build-dir]        ROUNDS=3 by default
set -euo pipefail
cd "$(dirname "$0")/.."
program=0
if [ "${1:-}" = "--program" ]; then program=1; shift; fi
build=${1:-build}
rounds=${ROUNDS:-3}

command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
if [ "$program" = 1 ]; then
  cmake --build "$build" --target velmora-gateway >/dev/null
else
  cmake --build "$build" --target http_health_server >/dev/null
fi
server=$build/bench/http_health_server

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

if [ "$program" = 1 ]; then
  mkdir -p "$tmp/home"
  HOME="$tmp/home" "$build/tools/velmora-gateway" --data "$tmp/data" --port 0 --bind 127.0.0.1 >"$tmp/server.out" &
else
  "$server" >"$tmp/server.out" &
fi
pids+=($!)
for _ in $(seq 100); do grep -q "^listening on" "$tmp/server.out" && break; sleep 0.05; done
# "listening on PORT" from the stub, "listening on HOST:PORT" from the program.
ours=$(sed -n 's/^listening on \(.*:\)\{0,1\}\([0-9]*\)$/\2/p' "$tmp/server.out")
[ -n "$ours" ] || { echo "the server did not start" >&2; exit 1; }

theirs=""
if command -v nginx >/dev/null; then
  theirs=$(free_port)
  mkdir -p "$tmp/nginx"
  cat >"$tmp/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  server {
    listen 127.0.0.1:$theirs;
    location = /v1/health {
      default_type "application/json; charset=utf-8";
      add_header cache-control no-store;
      return 200 '{"ok":true}';
    }
  }
}
CONF
  nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$tmp/nginx/nginx.pid" ] && break; sleep 0.05; done
else
  echo "nginx is not installed: measuring the gateway's server alone (apt-get install nginx for the ratio)"
fi

# One wrk run: "requests/s p50 p99" (latencies in ms).
measure() {
  local out
  out=$(wrk -t2 -c32 -d5s --latency "http://127.0.0.1:$1/v1/health")
  if grep -q "Non-2xx" <<<"$out"; then echo "non-2xx answers from port $1" >&2; exit 1; fi
  awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^Requests\/sec:/ { rps = $2 }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    END { printf "%.0f %.3f %.3f\n", rps, p50, p99 }' <<<"$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$tmp/ours"
: >"$tmp/theirs"
for r in $(seq "$rounds"); do
  read -r rps p50 p99 < <(measure "$ours")
  echo "$rps $p50 $p99" >>"$tmp/ours"
  printf "round %d  gateway  %8s req/s  p50 %7s ms  p99 %7s ms\n" "$r" "$rps" "$p50" "$p99"
  if [ -n "$theirs" ]; then
    read -r rps p50 p99 < <(measure "$theirs")
    echo "$rps $p50 $p99" >>"$tmp/theirs"
    printf "round %d  nginx    %8s req/s  p50 %7s ms  p99 %7s ms\n" "$r" "$rps" "$p50" "$p99"
  fi
done

summary() {
  local file=$1 name=$2
  printf "median   %-7s  %8s req/s  p50 %7s ms  p99 %7s ms\n" "$name" \
    "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median)" "$(cut -d' ' -f3 "$file" | median)"
}
summary "$tmp/ours" gateway
if [ -n "$theirs" ]; then
  summary "$tmp/theirs" nginx
  a=$(cut -d' ' -f1 "$tmp/ours" | median)
  b=$(cut -d' ' -f1 "$tmp/theirs" | median)
  awk -v a="$a" -v b="$b" 'BEGIN { r = a / b; printf "ratio gateway/nginx: %.2f (goal >= 0.60): %s\n", r, (r >= 0.6 ? "met" : "NOT met") }'
fi
