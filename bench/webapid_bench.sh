#!/bin/sh
# Throughput and memory of the web daemon, next to a static nginx on the same board.
#
#   bench/webapid_bench.sh [BUILD_DIR] [SECONDS]
#
# Boots a private board (fresh state dir, free port), then inside it:
#  - serves a file as large as the mininfo reply with nginx (one worker, as the
#    daemon is one process) and drives both with the same keep-alive-less clients
#    (bench/webapid_bench_client.c: 32 threads, a new connection per request) from
#    the LAN side; wrk figures are printed too, but wrk reuses a connection that the
#    reply announces as "Keep-Alive" and pays a reset and reconnect per request;
#  - drives login (correct account: hash check, language copy, commit);
#  - reads the daemon's resident memory after 10000 and after 100000 requests.
# Prints requests/s and memory figures; the board is stopped at the end.
set -eu
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$REPO/build}
SECS=${2:-10}
STATE=$(mktemp -d /tmp/webbench.XXXXXX)
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export NEX_BUILD=$BUILD
B() { "$REPO/sim/board" exec --state "$STATE" "$@"; }
cleanup() { "$REPO/sim/board" stop --state "$STATE" >/dev/null 2>&1 || true; rm -rf "$STATE"; }
trap cleanup EXIT

"$REPO/sim/board" start --port "$PORT" --state "$STATE" >/dev/null
URL="http://192.168.1.1:81/api?opt=mininfo&fname=x&function=get"
LOGIN="http://192.168.1.1:81/api?opt=login&fname=x&function=set&name=admin&password=Wt4pz"

# A static file of the same size as the daemon's mininfo reply, served by nginx.
SIZE=$(B sh -c "wget -q -O - '$URL' | wc -c")
B sh -c "mkdir -p /tmp/ngx/html /var/lib/nginx && head -c $SIZE /dev/zero | tr '\\0' x >/tmp/ngx/html/reply.txt
cat >/tmp/ngx/nginx.conf <<CONF
worker_processes 1;
pid /tmp/ngx/nginx.pid;
error_log /tmp/ngx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 192.168.1.1:8088; root /tmp/ngx/html; }
}
CONF
nginx -c /tmp/ngx/nginx.conf -p /tmp/ngx"

CLIENT=$BUILD/bin/webapid_bench_client
[ -x "$CLIENT" ] || { echo "build webapid_bench_client first" >&2; exit 1; }
wrk_rate() { B wrk -t2 -c50 -d"$1"s -H Connection:close "$2" | awk '/Requests\/sec/ {print $2}'; }
# "requests N errors E seconds S rate R"
client() { B "$CLIENT" 192.168.1.1 "$1" "$2" 32 "$3"; }
field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
rss() {  # resident, private (anonymous) and file-backed KB of the daemon
    B sh -c 'grep -E "^(VmRSS|RssAnon|RssFile)" /proc/$(pidof webapid)/status' | awk '{printf "%s %s kB  ", $1, $2}'
}

MININFO=/api?opt=mininfo\&fname=x\&function=get
LOGIN_PATH=/api?opt=login\&fname=x\&function=set\&name=admin\&password=Wt4pz

# Memory: after the first 10000 requests, then up to 100000.
done_reqs=0
while [ "$done_reqs" -lt 10000 ]; do
    done_reqs=$((done_reqs + $(client 81 "$MININFO" 1 | field requests)))
done
RSS10="$(rss) after $done_reqs"

# Throughput, same run, same client, same reply size.
WEB=$(client 81 "$MININFO" "$SECS")
NGX=$(client 8088 /reply.txt "$SECS")
done_reqs=$((done_reqs + $(echo "$WEB" | field requests)))
while [ "$done_reqs" -lt 100000 ]; do
    done_reqs=$((done_reqs + $(client 81 "$MININFO" 2 | field requests)))
done
RSS100="$(rss) after $done_reqs"
WRK_WEB=$(wrk_rate "$SECS" "$URL")
WRK_NGX=$(wrk_rate "$SECS" "http://192.168.1.1:8088/reply.txt")
LOGIN_RES=$(client 81 "$LOGIN_PATH" "$SECS")

echo "reply size: $SIZE bytes; nginx: 1 worker process; 32 clients, a new connection per request"
echo "mininfo:        $(echo "$WEB" | field rate) req/s  ($(echo "$WEB" | field errors) errors)"
echo "nginx static:   $(echo "$NGX" | field rate) req/s  ($(echo "$NGX" | field errors) errors)"
echo "login:          $(echo "$LOGIN_RES" | field rate) req/s  (hash check, language copy, commit)"
echo "wrk -c50 (reuses the connection the daemon announces as Keep-Alive, then reconnects):"
echo "  mininfo $WRK_WEB req/s, nginx $WRK_NGX req/s"
echo "daemon memory: $RSS10 requests"
echo "daemon memory: $RSS100 requests"
