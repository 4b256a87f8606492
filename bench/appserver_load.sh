#!/usr/bin/env bash
# Load figures of the local application server on loopback, beside nginx serving a
# static file of the same size (same tool, same concurrency, in the same run):
#   1. newest-period reads, a new connection each (ab -c 50), appserver and nginx;
#   2. the same with keep-alive (ab -k -c 50);
#   3. 10 keep-alive clients (ab -k -c 10) alone, and while IDLE (1,000) other
#      kept-alive connections sit idle; every idle one must be answered and still be
#      open and answered again afterwards;
#   4. encrypted calls (handshake + "newestdraw"; our load client): over kept
#      connections, as the program makes them, and with a connection of their own
#      each (the program's first call), shown beside.
# Each figure is the best of ROUNDS runs, the two servers taking turns, so a burst of
# other work on the machine does not decide a ratio.
# Targets: 1 and 2 >= 1.0 x nginx; 3 loaded >= 0.5 x alone; 4 (kept connections) >= 0.6
# x the server's own reads of 1; no failed request anywhere. Exits non-zero when one is
# missed.
# Beside them (unless WITH_STORE=0) a second appserver serves a draw store of STORE_ROWS
# real-looking draws (default 100,000, imported first): 1, 2 and 4 against it must be
# >= 0.9 x the same figures of the first server.
#
#   bench/appserver_load.sh [BUILD_DIR] [SERVER OPTION...]     (default BUILD_DIR: build)
#   ROUNDS=3 REQUESTS=20000 KEEPALIVE_REQUESTS=100000 CALLS=10000 IDLE=1000 \
#     bench/appserver_load.sh build --store draws.sqlite
# Server options after the build directory go to the appserver (for example a draw store).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
server_args=("$@")
rounds=${ROUNDS:-3}
requests=${REQUESTS:-20000}
ka_requests=${KEEPALIVE_REQUESTS:-100000}
calls=${CALLS:-10000}
idle=${IDLE:-1000}
with_store=${WITH_STORE:-1}
store_rows=${STORE_ROWS:-100000}
concurrency=50

scripts/bench-deps.sh
cmake --build "$build" --target appserver appserver_load_client >/dev/null

work=$(mktemp -d)
chmod 755 "$work"
server_pid=""
store_pid=""
nginx_pid=""
idle_pid=""
cleanup() {
  [ -n "$idle_pid" ] && kill "$idle_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$store_pid" ] && kill "$store_pid" 2>/dev/null && wait "$store_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The application server on free ports; its first line names them.
"$build/appserver/appserver" --main-port 0 --fallback-port 0 "${server_args[@]}" \
  >"$work/appserver.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q '^listening ' "$work/appserver.out" 2>/dev/null && break
  sleep 0.1
done
base=$(sed -n 's|^listening main=\(http://[^/]*\)/.*|\1|p' "$work/appserver.out")
[ -n "$base" ] || { echo "appserver did not start:"; cat "$work/appserver.out"; exit 1; }
ours="$base/newphase.php"

# The second server, on a draw store of consecutive lottery days up to yesterday.
store_base=""
if [ "$with_store" = 1 ]; then
  python3 - "$store_rows" >"$work/draws.csv" <<'PY'
import datetime, sys
rows = int(sys.argv[1])
print("period,time,numbers")
days = (rows + 81) // 82
first = datetime.date.today() - datetime.timedelta(days=days)
for i in range(rows):
    day = first + datetime.timedelta(days=i // 82)
    serial = i % 82 + 1
    minute = 8 * 60 + 30 + (serial - 1) * 10
    print(f"{day:%Y%m%d}{serial:03d},{day:%Y-%m-%d} {minute // 60:02d}:{minute % 60:02d}:00,"
          f"{1 + i % 6}{1 + i // 6 % 6}{1 + i // 36 % 6}")
PY
  "$build/appserver/appserver" import --store "$work/draws.sqlite" "$work/draws.csv" >"$work/import.out"
  "$build/appserver/appserver" --main-port 0 --fallback-port 0 --store "$work/draws.sqlite" \
    >"$work/store.out" 2>&1 &
  store_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^listening ' "$work/store.out" 2>/dev/null && break
    sleep 0.1
  done
  store_base=$(sed -n 's|^listening main=\(http://[^/]*\)/.*|\1|p' "$work/store.out")
  [ -n "$store_base" ] || { echo "appserver --store did not start:"; cat "$work/store.out"; exit 1; }
fi
stored="$store_base/newphase.php"

# nginx on a free port, serving a file as long as the newest-period text. Its defaults,
# but for room for the idle connections (worker_connections 1024 would not hold them).
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/www"
ab -n 1 -c 1 "$ours" >"$work/probe.txt" 2>&1
length=$(sed -n 's/^Document Length: *\([0-9]*\) bytes/\1/p' "$work/probe.txt")
head -c "$length" /dev/zero | tr '\0' '7' >"$work/www/phase.txt"
chmod -R a+rX "$work/www"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
theirs="http://127.0.0.1:$port/phase.txt"
for _ in $(seq 1 100); do
  ab -n 1 -c 1 "$theirs" >/dev/null 2>&1 && break
  sleep 0.1
done

failed_total=0
# ab ARGS...: prints the rate; adds failed and non-2xx replies to failed_total.
run_ab() {
  local out="$work/ab.txt" rate failed non2xx
  ab "$@" >"$out" 2>&1 || true
  rate=$(sed -n 's/^Requests per second: *\([0-9.]*\).*/\1/p' "$out")
  failed=$(sed -n 's/^Failed requests: *\([0-9]*\).*/\1/p' "$out")
  non2xx=$(sed -n 's/^Non-2xx responses: *\([0-9]*\).*/\1/p' "$out")
  failed_total=$((failed_total + ${failed:-1} + ${non2xx:-0}))
  echo "${rate:-0}"
}
# run_calls BASE kept|per-call: prints the load client's calls/s; adds its failures.
run_calls() {
  local line failed
  line=$("$build/bench/appserver_load_client" "$1" --requests "$calls" \
    --concurrency "$concurrency" --connection "$2" || true)
  failed=$(sed -n 's/.*failed \([0-9]*\).*/\1/p' <<<"$line")
  failed_total=$((failed_total + ${failed:-1}))
  sed -n 's/.*calls\/s \([0-9.]*\).*/\1/p' <<<"$line"
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
at_least() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r >= t) }'; }

# Every request without keep-alive is a new connection, each leaving a TIME_WAIT socket
# for a minute; the ports of one server run short when tens of thousands pile up, and
# connections then stall. Such runs start once those of the two servers have drained
# (at most 90 s; other programs' sockets do not count).
our_port=${base##*:}
store_port=${store_base##*:}
store_port=${store_port:-$our_port}
settle() {
  for _ in $(seq 1 90); do
    [ "$(ss -tan state time-wait "( sport = :$our_port or dport = :$our_port or sport = :$port or dport = :$port or sport = :$store_port or dport = :$store_port )" | wc -l)" -lt 1000 ] && return
    sleep 1
  done
}

# Warm both up.
ab -n 1000 -c "$concurrency" "$ours" >/dev/null 2>&1 || true
ab -n 1000 -c "$concurrency" "$theirs" >/dev/null 2>&1 || true

close_ours=0 close_theirs=0 ka_ours=0 ka_theirs=0 alone=0 loaded=0 call_rate=0 cold_rate=0
close_store=0 ka_store=0 call_store=0
call_failed=0 answered=0 held=0
for round in $(seq 1 "$rounds"); do
  settle
  close_ours=$(best "$close_ours" "$(run_ab -n "$requests" -c "$concurrency" "$ours")")
  settle
  close_theirs=$(best "$close_theirs" "$(run_ab -n "$requests" -c "$concurrency" "$theirs")")
  ka_ours=$(best "$ka_ours" "$(run_ab -k -n "$ka_requests" -c "$concurrency" "$ours")")
  ka_theirs=$(best "$ka_theirs" "$(run_ab -k -n "$ka_requests" -c "$concurrency" "$theirs")")
  alone=$(best "$alone" "$(run_ab -k -n "$ka_requests" -c 10 "$ours")")

  # The idle connections: held by the load client until its standard input ends.
  rm -f "$work/idle.in"
  mkfifo "$work/idle.in"
  "$build/bench/appserver_load_client" "$base" --idle "$idle" <"$work/idle.in" \
    >"$work/idle.out" 2>&1 &
  idle_pid=$!
  exec 3>"$work/idle.in"
  for _ in $(seq 1 600); do
    grep -q '^idle ' "$work/idle.out" && break
    sleep 0.1
  done
  loaded=$(best "$loaded" "$(run_ab -k -n "$ka_requests" -c 10 "$ours")")
  exec 3>&-
  wait "$idle_pid" || true
  idle_pid=""
  answered_now=$(sed -n 's/^idle [0-9]* answered \([0-9]*\)/\1/p' "$work/idle.out")
  held_now=$(sed -n 's/^held \([0-9]*\)/\1/p' "$work/idle.out")
  [ "${answered_now:-0}" = "$idle" ] && [ "${held_now:-0}" = "$idle" ] ||
    failed_total=$((failed_total + 1))
  answered=${answered_now:-0} held=${held_now:-0}

  settle
  call_rate=$(best "$call_rate" "$(run_calls "$base" kept)")
  cold_rate=$(best "$cold_rate" "$(run_calls "$base" per-call)")
  if [ "$with_store" = 1 ]; then
    settle
    close_store=$(best "$close_store" "$(run_ab -n "$requests" -c "$concurrency" "$stored")")
    ka_store=$(best "$ka_store" "$(run_ab -k -n "$ka_requests" -c "$concurrency" "$stored")")
    settle
    call_store=$(best "$call_store" "$(run_calls "$store_base" kept)")
    echo "round $round: store close $close_store  keep-alive $ka_store  calls $call_store" >&2
  fi
  echo "round $round: close $close_ours/$close_theirs  keep-alive $ka_ours/$ka_theirs" \
    " 10 clients $alone, with $idle idle $loaded  calls $call_rate (own connections $cold_rate)" \
    "(best so far)" >&2
done

echo "cores: $(nproc)  body: $length bytes  best of $rounds rounds  server options: ${server_args[*]:-none}"
printf '%-58s %10s req/s\n' "reads, new connections, 50 clients (appserver)" "$close_ours"
printf '%-58s %10s req/s\n' "static file, new connections, 50 clients (nginx)" "$close_theirs"
printf '%-58s %10s req/s\n' "reads, keep-alive, 50 clients (appserver)" "$ka_ours"
printf '%-58s %10s req/s\n' "static file, keep-alive, 50 clients (nginx)" "$ka_theirs"
printf '%-58s %10s req/s\n' "reads, keep-alive, 10 clients alone (appserver)" "$alone"
printf '%-58s %10s req/s  (answered %s, held %s)\n' \
  "the same beside $idle idle kept-alive connections" "$loaded" "$answered" "$held"
printf '%-58s %10s calls/s\n' "encrypted calls: handshake + newestdraw, 50 clients" "$call_rate"
printf '%-58s %10s calls/s\n' "the same, a new connection for each call" "$cold_rate"
if [ "$with_store" = 1 ]; then
  printf '%-58s %10s req/s\n' "reads, new connections, 50 clients (--store, $store_rows draws)" "$close_store"
  printf '%-58s %10s req/s\n' "reads, keep-alive, 50 clients (--store)" "$ka_store"
  printf '%-58s %10s calls/s\n' "encrypted calls, 50 clients (--store)" "$call_store"
fi

ok=1
check() {  # name value target
  local verdict=ok
  at_least "$2" "$3" || { verdict=MISSED; ok=0; }
  printf '%-58s %6s (target >= %s) %s\n' "$1" "$2" "$3" "$verdict"
}
check "reads / nginx, new connections" "$(ratio "$close_ours" "$close_theirs")" 1.0
check "reads / nginx, keep-alive" "$(ratio "$ka_ours" "$ka_theirs")" 1.0
check "10 clients beside idle connections / alone" "$(ratio "$loaded" "$alone")" 0.5
check "encrypted calls / reads (new connections)" "$(ratio "$call_rate" "$close_ours")" 0.6
printf '%-58s %6s (no target)\n' "calls, a connection each / reads (new connections)" \
  "$(ratio "$cold_rate" "$close_ours")"
if [ "$with_store" = 1 ]; then
  check "--store / first server, reads, new connections" "$(ratio "$close_store" "$close_ours")" 0.9
  check "--store / first server, reads, keep-alive" "$(ratio "$ka_store" "$ka_ours")" 0.9
  check "--store / first server, encrypted calls" "$(ratio "$call_store" "$call_rate")" 0.9
fi
echo "failed requests (all runs, idle connections included): $failed_total"
[ "$failed_total" = 0 ] || ok=0
if [ "$ok" = 1 ]; then echo "targets met"; else echo "TARGETS MISSED"; exit 1; fi
