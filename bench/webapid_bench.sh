#!/bin/sh
# Throughput and memory of the web daemon, next to a static nginx on the same board.
#
#   bench/webapid_bench.sh [BUILD_DIR] [SECONDS]
#
# Boots a private board (fresh state dir, free port), then inside it:
#  - serves a file as large as the mininfo reply with nginx (one worker, as the
#    daemon is one process) and drives both with wrk, 50 connections, each request
#    on a new connection ("Connection: close"), from the LAN side (192.168.1.1);
#  - drives login (correct account: hash check, language copy, commit);
#  - reads the daemon's resident memory after about 10000 and 100000 requests.
# Prints requests/s and RSS figures; the board is stopped at the end.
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

rate() {  # wrk output -> requests/s
    awk '/Requests\/sec/ {print $2}'
}
count() {  # wrk output -> requests done
    awk '/requests in/ {print $1}'
}
WRK="wrk -t2 -c50 -d${SECS}s -H Connection:close"

rss() {  # resident KB and private (anonymous) KB of the daemon
    B sh -c 'p=$(pidof webapid); grep -E "^(VmRSS|RssAnon)" /proc/$p/status | awk "{printf \"%s %s kB  \", \$1, \$2}"'
}

# Warm up and the first ~10000 requests.
done_reqs=0
while [ "$done_reqs" -lt 10000 ]; do
    n=$(B wrk -t1 -c10 -d1s -H Connection:close "$URL" | count)
    done_reqs=$((done_reqs + n))
done
RSS10=$(rss)
OUT=$(B $WRK "$URL")
WEB_RATE=$(echo "$OUT" | rate)
done_reqs=$((done_reqs + $(echo "$OUT" | count)))
while [ "$done_reqs" -lt 100000 ]; do
    n=$(B wrk -t2 -c50 -d2s -H Connection:close "$URL" | count)
    done_reqs=$((done_reqs + n))
done
RSS100=$(rss)
NGX_RATE=$(B $WRK "http://192.168.1.1:8088/reply.txt" | rate)
LOGIN_RATE=$(B wrk -t2 -c50 -d${SECS}s -H Connection:close "$LOGIN" | rate)

echo "reply size:            $SIZE bytes"
echo "mininfo:               $WEB_RATE req/s"
echo "nginx static (1 proc): $NGX_RATE req/s"
echo "login:                 $LOGIN_RATE req/s"
echo "daemon memory after ~10000 requests:   $RSS10"
echo "daemon memory after $done_reqs requests: $RSS100"
