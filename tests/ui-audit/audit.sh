#!/bin/sh
# `make audit`: boots a board with its front web server, logs the browser's address
# in and runs Lighthouse (audit.mjs) on every page of the interface (or on the pages
# named as arguments).
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
state=$(mktemp -d /tmp/ui-audit.XXXXXX)
free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
port=$(free_port)
ui_port=$(free_port)
trap '"$repo/sim/board" stop --state "$state" >/dev/null 2>&1; rm -rf "$state"' EXIT
"$repo/sim/board" start --port "$port" --ui-port "$ui_port" --state "$state" >/dev/null
base="http://127.0.0.1:$ui_port/"
# The router counts the address it sees (the relay's) as logged in.
curl -sf -H 'Content-Type: application/x-www-form-urlencoded' \
  --data 'opt=login&fname=audit&function=set&name=admin&password=Wt4pz' \
  "${base}api?opt=login" >/dev/null
cd "$here"
node audit.mjs "$base" ${*:-status wizard wan lan wifi wisp cellular vpn firewall ddns system}
