#!/bin/bash
# The project's benchmark table: `make bench` (or bench/bench.sh [BUILD_DIR] [SECONDS]).
#
# Boots a private board (fresh state dir, free port) and measures, in one run:
#  - requests/s of the web daemon's pages mininfo, main (logged in) and wan_conf
#    (get), each next to nginx (one worker, keep-alive off) serving a file of the
#    same size from the same board, under wrk (Connection: close) and under
#    bench/webapid_bench_client (a new blocking connection per request);
#  - the same for a do-nothing server (bench_minimal_server: accept, read, one
#    fixed reply, close), the ceiling of what user-space work can win;
#  - p50/p99 latency of each page and of nginx at 1 and 32 clients;
#  - processes started, system calls (strace) and allocations (uprobes on the C
#    library's malloc/calloc/realloc, when perf can place them) per page;
#  - the daemon's VmRSS/RssAnon at start, after 10,000 and after 100,000
#    requests, next to the nginx worker's;
#  - UCI load+lookup and commit (build/bin/uci_bench, with file-read and
#    write+rename baselines), `nvtool get` against /bin/true (hyperfine);
#  - stripped sizes of every shipped file and of the runtime it loads, host and
#    MIPS, with the total (bench/sizes.sh; alone: make sizes).
# Prints one markdown table set and writes it to bench/results.md.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$REPO/build}" && pwd)
SECS=${2:-5}
OUT=$REPO/bench/results.md
STATE=$(mktemp -d "$BUILD/bench-board.XXXXXX")
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export NEX_BUILD=$BUILD
B() { "$REPO/sim/board" exec --state "$STATE" "$@"; }
cleanup() { "$REPO/sim/board" stop --state "$STATE" >/dev/null 2>&1 || true; rm -rf "$STATE"; }
trap cleanup EXIT

CLIENT=$BUILD/bin/webapid_bench_client
MINIMAL=$BUILD/bin/bench_minimal_server
for f in "$CLIENT" "$MINIMAL" "$BUILD/bin/uci_bench" "$BUILD/bin/webapid"; do
    [ -x "$f" ] || { echo "bench: $f missing; build first" >&2; exit 1; }
done

"$REPO/sim/board" start --port "$PORT" --state "$STATE" >/dev/null
HOST=192.168.1.1
API="/api?fname=x&function=get&opt="
B wget -q -O /dev/null "http://$HOST:81/api?opt=login&fname=x&function=set&name=admin&password=Wt4pz"
PAGES="mininfo main wan_conf"
path_of() { case $1 in main) echo "${API}main&login=1" ;; *) echo "$API$1" ;; esac; }

# nginx beside the daemon: one worker (the daemon is one process), no keep-alive,
# one file per page of exactly that page's reply size (headers aside).
B sh -c "mkdir -p /tmp/ngx/html /var/lib/nginx && cat >/tmp/ngx/nginx.conf <<CONF
worker_processes 1;
pid /tmp/ngx/nginx.pid;
error_log /tmp/ngx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  server { listen $HOST:8088; root /tmp/ngx/html; }
}
CONF
nginx -c /tmp/ngx/nginx.conf -p /tmp/ngx"
declare -A SIZE NOTE
for p in $PAGES; do
    body=$(B wget -q -O - "http://$HOST:81$(path_of "$p")")
    SIZE[$p]=$(printf '%s' "$body" | wc -c)
    NOTE[$p]=""
    case $body in *20100000*) NOTE[$p]=" (page not built yet: answers 20100000)" ;; esac
    case $body in *10007*) echo "bench: $p refused: not logged in" >&2; exit 1 ;; esac
    B sh -c "head -c ${SIZE[$p]} /dev/zero | tr '\\0' x >/tmp/ngx/html/$p.txt"
done
# The do-nothing server answers with mininfo's size.
B sh -c "setsid -f $MINIMAL $HOST 8089 ${SIZE[mininfo]} </dev/null >/dev/null 2>&1"

field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
TOTAL=0  # requests the daemon has answered so far (for the memory rows)
# client PORT PATH THREADS SECONDS -> "requests N errors E ... rate R p50_us A p99_us B cpu_s C"
client() {
    local line cpu
    line=$(B /usr/bin/time -f 'cpu_s %U+%S' "$CLIENT" $HOST "$1" "$2" "$3" "$4" 2>&1)
    cpu=$(echo "$line" | sed -n 's/^cpu_s \(.*\)+\(.*\)$/\1 \2/p' | awk '{print $1 + $2}')
    echo "$(echo "$line" | grep '^requests') cpu_s $cpu"
}
# wrk_run URL -> "rate R cpu_s C errors E"
wrk_run() {
    local text cpu
    text=$(B /usr/bin/time -f 'cpu_s %U+%S' wrk -t2 -c32 -d"${SECS}s" -H 'Connection: close' "$1" 2>&1)
    cpu=$(echo "$text" | sed -n 's/^cpu_s \(.*\)+\(.*\)$/\1 \2/p' | awk '{print $1 + $2}')
    local errs
    errs=$(echo "$text" | awk '/Socket errors/ {gsub(",", ""); print $4 + $6 + $8 + $10} /Non-2xx/ {print $5}' | head -1)
    echo "rate $(echo "$text" | awk '/Requests\/sec/ {printf "%.0f", $2}') cpu_s $cpu errors ${errs:-0} requests $(echo "$text" | awk '/requests in/ {print $1}')"
}
status_of() {  # PID -> "VmRSS RssAnon" in kB
    B sh -c "grep -E '^(VmRSS|RssAnon)' /proc/$1/status" | awk '{printf "%s ", $2}'
}
DPID=$(B pidof webapid)
NPID=$(B pgrep -n -x nginx)  # the worker starts after the master
MPID=$(B pidof bench_minimal_server)
MEM_START="$(status_of "$DPID")"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# --- memory at start and after 10,000 requests (100,000 after the rest) ----
fill_to() {
    while [ "$TOTAL" -lt "$1" ]; do
        TOTAL=$((TOTAL + $(client 81 "$(path_of mininfo)" 32 1 | field requests)))
        TOTAL=$((TOTAL + $(client 81 "$(path_of main)" 8 0.2 | field requests)))
    done
}
# The daemon gives the memory of finished requests back within a second of
# serving them: each reading is taken right after the load and again at rest.
at_rest() { sleep 2; status_of "$DPID"; }
fill_to 10000; MEM_10K="$(status_of "$DPID")"; REST_10K="$(at_rest)"; AT_10K=$TOTAL

# --- throughput and latency ---------------------------------------------
declare -A R CPU
# ticks PID -> "user system" CPU ticks of the process so far
ticks() { B awk '{print $14, $15}' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)
# per_request "U0 S0 U1 S1" REQUESTS -> "user system" microseconds per request
per_request() {
    set -- $1 "$2"
    awk -v u=$(($3 - $1)) -v s=$(($4 - $2)) -v n="$5" -v hz="$HZ" \
        'BEGIN { if (n > 0) printf "%.1f %.1f", u * 1e6 / hz / n, s * 1e6 / hz / n; else print "- -" }'
}
# Rates move by tens of percent between runs on a shared machine: every server
# is measured once per round, back to back, and the table gives the median
# round with the range of the per-round ratios.
ROUNDS=${BENCH_ROUNDS:-3}
measure_round() {  # ROUND
    local r=$1 p P t0 t1
    for p in $PAGES; do
        P=$(path_of "$p")
        R[$p,wrk,$r]=$(wrk_run "http://$HOST:81$P")
        R[$p,wrk_ngx,$r]=$(wrk_run "http://$HOST:8088/$p.txt")
        t0=$(ticks "$DPID"); R[$p,c32,$r]=$(client 81 "$P" 32 "$SECS"); t1=$(ticks "$DPID")
        CPU[$p,c32,$r]="$t0 $t1"
        t0=$(ticks "$NPID"); R[$p,c32_ngx,$r]=$(client 8088 "/$p.txt" 32 "$SECS"); t1=$(ticks "$NPID")
        CPU[$p,c32_ngx,$r]="$t0 $t1"
        for k in wrk c32; do TOTAL=$((TOTAL + $(echo "${R[$p,$k,$r]}" | field requests))); done
    done
    R[min,wrk,$r]=$(wrk_run "http://$HOST:8089/mininfo")
    t0=$(ticks "$MPID"); R[min,c32,$r]=$(client 8089 /mininfo 32 "$SECS"); t1=$(ticks "$MPID")
    CPU[min,c32,$r]="$t0 $t1"
}
median() { sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else printf "%.0f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
sum() { awk '{ t += $1 } END { print t + 0 }'; }
over_rounds() {  # KEY FIELD -> the field of every round, one per line
    local r
    for ((r = 1; r <= ROUNDS; r++)); do echo "${R[$1,$r]}" | field "$2"; done
}
# One line per key in the form of a single run: median rate and latency,
# requests, errors and generator CPU summed; CPU ticks summed for per_request.
summarize() {  # KEY
    local k=$1 r du=0 ds=0
    R[$k]="rate $(over_rounds "$k" rate | median) requests $(over_rounds "$k" requests | sum) errors $(over_rounds "$k" errors | sum) cpu_s $(over_rounds "$k" cpu_s | sum) p50_us $(over_rounds "$k" p50_us | median) p99_us $(over_rounds "$k" p99_us | median)"
    [ -n "${CPU[$k,1]:-}" ] || return 0
    for ((r = 1; r <= ROUNDS; r++)); do
        set -- ${CPU[$k,$r]}
        du=$((du + $3 - $1)); ds=$((ds + $4 - $2))
    done
    CPU[$k]="0 0 $du $ds"
}
ratio_range() {  # KEY BASELINE_KEY -> "lowest-highest" of the per-round ratios
    local r a b
    for ((r = 1; r <= ROUNDS; r++)); do
        a=$(echo "${R[$1,$r]}" | field rate); b=$(echo "${R[$2,$r]}" | field rate)
        ratio "$a" "$b"; echo
    done | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'
}
for ((round = 1; round <= ROUNDS; round++)); do measure_round "$round"; done
declare -A RANGE
for p in $PAGES; do
    for k in wrk wrk_ngx c32 c32_ngx; do summarize "$p,$k"; done
    RANGE[$p,wrk]=$(ratio_range "$p,wrk" "$p,wrk_ngx"); RANGE[$p,c32]=$(ratio_range "$p,c32" "$p,c32_ngx")
    CPU[$p,ngx]=${CPU[$p,c32_ngx]}; CPU[$p]=${CPU[$p,c32]}
done
for k in wrk c32; do summarize "min,$k"; done
RANGE[min,wrk]=$(ratio_range min,wrk mininfo,wrk_ngx); RANGE[min,c32]=$(ratio_range min,c32 mininfo,c32_ngx)
RANGE[mininfo,wrk_ngx]=1.00-1.00; RANGE[mininfo,c32_ngx]=1.00-1.00
CPU[min]=${CPU[min,c32]}
# Latency: one run each.
for p in $PAGES; do
    P=$(path_of "$p")
    R[$p,c1]=$(client 81 "$P" 1 "$SECS")
    R[$p,c1_ngx]=$(client 8088 "/$p.txt" 1 "$SECS")
    TOTAL=$((TOTAL + $(echo "${R[$p,c1]}" | field requests)))
done

# --- processes and system calls per page -----------------------------------
N_TRACE=20
# traced WHAT PID URL [TOOL]: runs strace (or TOOL) with options WHAT on PID while
# N_TRACE requests to URL go out; the tool is stopped after the window.
traced() {
    B timeout -s INT 4 ${4:-strace} $1 -p "$2" 2>/dev/null &
    local tracer=$!
    sleep 1
    for _ in $(seq $N_TRACE); do B wget -q -O /dev/null "$3"; done
    wait $tracer || true
}
# Processes started: the board's PID namespace hands out pids in order, so the
# pids used by N requests, less those used by N requests to nginx (the
# requesting wget and the exec wrapper), are the processes the page started.
last_pid() { B sh -c 'echo $$'; }
pids_used() {  # URL -> pids used by N_TRACE requests to URL
    local a b
    a=$(last_pid)
    for _ in $(seq $N_TRACE); do B wget -q -O /dev/null "$1"; done
    b=$(last_pid)
    echo $((b - a))
}
declare -A PROCS CALLS
for p in $PAGES; do
    P=$(path_of "$p")
    B sh -c "rm -rf /tmp/st && mkdir /tmp/st"
    used=$(pids_used "http://$HOST:81$P")
    base=$(pids_used "http://$HOST:8088/$p.txt")
    PROCS[$p]=$(awk -v u="$used" -v b="$base" -v n=$N_TRACE 'BEGIN { printf "%.1f", (u - b) / n }')
    traced "-c -o /tmp/st/count" "$DPID" "http://$HOST:81$P"
    CALLS[$p]=$(B sh -c "awk '/^100.00/ {print \$4}' /tmp/st/count" | awk -v n=$N_TRACE '{ printf "%.0f", $1 / n }')
    TOTAL=$((TOTAL + 2 * N_TRACE))
done
traced "-c -o /tmp/st/ngx" "$NPID" "http://$HOST:8088/mininfo.txt"
NGX_CALLS=$(B sh -c "awk '/^100.00/ {print \$4}' /tmp/st/ngx" | awk -v n=$N_TRACE '{ printf "%.0f", $1 / n }')

# Allocations: uprobes on the C library's allocation calls, counted by perf for
# the traced process only. Placed for this run and removed at its end; "-" when
# perf cannot place them (no uprobes, no permission).
LIBC=$(B sh -c "grep -m1 -o '/[^ ]*libc\.so\.6' /proc/$DPID/maps" || true)
ALLOC_EVENTS=probe_libc:malloc,probe_libc:calloc,probe_libc:realloc
PROBES_PLACED=
if [ -n "$LIBC" ] && ! perf probe -l 2>/dev/null | grep -q probe_libc:malloc &&
    perf probe -q -x "$LIBC" -a malloc -a calloc -a realloc >/dev/null 2>&1; then
    PROBES_PLACED=1
fi
remove_probes() { [ -z "$PROBES_PLACED" ] || perf probe -q -d 'probe_libc:*' >/dev/null 2>&1 || true; }
trap 'remove_probes; cleanup' EXIT
allocs() {  # PID URL -> allocations per request
    if ! perf probe -l 2>/dev/null | grep -q probe_libc:malloc; then echo -; return; fi
    traced "stat -x, -e $ALLOC_EVENTS -o /tmp/st/alloc" "$1" "$2" perf
    B sh -c "cat /tmp/st/alloc" | awk -F, -v n=$N_TRACE '/probe_libc/ { t += $1 } END { printf "%.1f", t / n }'
}
declare -A ALLOCS
for p in $PAGES; do ALLOCS[$p]=$(allocs "$DPID" "http://$HOST:81$(path_of "$p")"); done
NGX_ALLOCS=$(allocs "$NPID" "http://$HOST:8088/mininfo.txt")
remove_probes; PROBES_PLACED=

fill_to 100000; MEM_100K="$(status_of "$DPID")"; REST_100K="$(at_rest)"; AT_100K=$TOTAL
MEM_NGX="$(status_of "$NPID")"

# --- the write path: a static wan_conf set (17 nvram names) -------------------
# Package files read (parses) and package files replaced (files written) per
# request, by the daemon and every process it starts: strace of opens and
# renames under the config dir. The set alternates between two addresses so
# that every request changes something. Last, as it restarts the board's network.
N_SET=4
SET="${API%get&opt=}set&opt=wan_conf&wanmode=0&mask=255.255.255.0&gw=10.0.0.1&dns1=8.8.8.8&dns2=8.8.4.4"
B timeout -s INT 15 strace -f -qq -e trace=openat,rename,renameat,renameat2 -e signal=none \
    -o /tmp/st/writes -p "$DPID" 2>/dev/null &
TRACER=$!
# Attached once the daemon names its tracer.
for _ in $(seq 100); do
    B grep -q 'TracerPid:[[:space:]]*[1-9]' "/proc/$DPID/status" && break
    sleep 0.1
done
for i in $(seq $N_SET); do
    B wget -q -O /dev/null "http://$HOST:81$SET&ip=10.0.0.$((5 + i % 2))"
done
wait $TRACER || true
WRITES=$(B cat /tmp/st/writes)
# Processes started: the pids in the trace but the daemon's own.
SET_PROCS=$(echo "$WRITES" | awk -v d="$DPID" -v n=$N_SET '$1 ~ /^[0-9]+$/ && $1 != d { p[$1] = 1 } END { printf "%.1f", length(p) / n }')
# "package:count ..." per request
per_package() {
    sort | uniq -c | awk -v n=$N_SET '{ printf "%s%s %.1f", sep, $2, $1 / n; sep = ", " }'
}
PARSES=$(echo "$WRITES" | grep -v ENOENT | sed -n 's|.*openat([^"]*"/etc/config/\([A-Za-z0-9_-]*\)", O_RDONLY.*|\1|p' | per_package)
WRITTEN=$(echo "$WRITES" | sed -n 's|.*rename[at2]*(.*"/etc/config/\([A-Za-z0-9_-]*\)"[,)].*= 0$|\1|p' | per_package)
PARSE_TOTAL=$(echo "$WRITES" | grep -v ENOENT | grep -c 'openat([^"]*"/etc/config/[A-Za-z0-9_-]*", O_RDONLY' || true)
WRITTEN_TOTAL=$(echo "$WRITES" | grep -c 'rename[at2]*(.*"/etc/config/[A-Za-z0-9_-]*"[,)].*= 0$' || true)

# --- UCI, nvtool, sizes ---------------------------------------------------
UCI=$(TMPDIR=$STATE "$BUILD/bin/uci_bench" --benchmark_min_time=0.2 2>/dev/null |
    awk '/^BM_/ {print $1, $2, $3}')
uci_ns() { echo "$UCI" | awk -v k="$1" '$1 == k { v = $2; if ($3 == "us") v *= 1000; if ($3 == "ms") v *= 1000000; print v }'; }
B hyperfine -N -w 20 -r 300 --export-json /tmp/hf.json 'nvtool get lanIpAddr' /bin/true >/dev/null 2>&1
HF=$(B cat /tmp/hf.json | /usr/bin/python3 -c '
import json, sys
r = json.load(sys.stdin)["results"]
print(" ".join("%.0f" % (x["mean"] * 1e6) for x in r))')
NV_US=${HF% *}; TRUE_US=${HF#* }

sizes() {
    if [ -x "$REPO/bench/sizes.sh" ]; then
        "$REPO/bench/sizes.sh" "$BUILD" | awk 'NR > 1 { printf "| %s | %s | %s |\n", $1, $2, $3 }'
        return
    fi
    local tmp f file
    tmp=$(mktemp)
    for f in libnvtrans.so libqvnexnvram.so libqvnexflashapi.so.0.1 libnexcommon.so libnexPlatCommon.so \
        libuci.so nvtool webapid sysctld wpsextend resetwatch brprobe macwriter uci; do
        case $f in lib*) file=$BUILD/lib/$f ;; *) file=$BUILD/bin/$f ;; esac
        if [ -f "$file" ]; then strip --strip-all -o "$tmp" "$file"; echo "| $f | $(wc -c <"$tmp") | - |"
        else echo "| $f | - | - |"; fi
    done
    rm -f "$tmp"
}

# --- the table --------------------------------------------------------------
{
    echo "# Benchmark results"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, build \`$(basename "$BUILD")\`, $(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?'); ${SECS} s per figure, $ROUNDS rounds; all load from inside the board to $HOST; nginx: 1 worker, keep-alive off, a file of the page's reply size."
    echo
    echo "## Requests per second"
    echo
    echo "| page | bytes | wrk daemon | wrk nginx | ratio | client daemon | client nginx | ratio |"
    echo "|---|---|---|---|---|---|---|---|"
    for p in $PAGES; do
        w=$(echo "${R[$p,wrk]}" | field rate); wn=$(echo "${R[$p,wrk_ngx]}" | field rate)
        c=$(echo "${R[$p,c32]}" | field rate); cn=$(echo "${R[$p,c32_ngx]}" | field rate)
        echo "| $p${NOTE[$p]} | ${SIZE[$p]} | $w | $wn | **$(ratio "$w" "$wn")** (${RANGE[$p,wrk]}) | $c | $cn | **$(ratio "$c" "$cn")** (${RANGE[$p,c32]}) |"
    done
    echo
    echo "Medians of $ROUNDS rounds; each round measures every server back to back for ${SECS} s each."
    echo "Ratio: of the medians, then (in brackets) the lowest and highest ratio within one round."
    echo
    echo "32 connections each. wrk: 2 event-loop threads, \`Connection: close\`, reconnects after each reply."
    echo "client: bench/webapid_bench_client, 32 blocking threads, HTTP/1.0, one connection per request."
    echo "Errors (wrk socket errors + non-2xx / client failed requests), and the generator's own CPU seconds, over all rounds:"
    echo
    echo "| page | wrk errors daemon/nginx | wrk CPU s daemon/nginx | client errors daemon/nginx | client CPU s daemon/nginx |"
    echo "|---|---|---|---|---|"
    for p in $PAGES; do
        echo "| $p | $(echo "${R[$p,wrk]}" | field errors)/$(echo "${R[$p,wrk_ngx]}" | field errors) | $(echo "${R[$p,wrk]}" | field cpu_s)/$(echo "${R[$p,wrk_ngx]}" | field cpu_s) | $(echo "${R[$p,c32]}" | field errors)/$(echo "${R[$p,c32_ngx]}" | field errors) | $(echo "${R[$p,c32]}" | field cpu_s)/$(echo "${R[$p,c32_ngx]}" | field cpu_s) |"
    done
    echo
    echo "Why the generators differ: on 2 cores the generator and the server share the CPU. wrk"
    echo "drives 32 connections from 2 non-blocking threads and spends little CPU per request; the"
    echo "client runs 32 blocking threads, each paying a thread wake-up and a context switch per"
    echo "request, so its CPU share (column above) is taken from the server. A server that needs"
    echo "less CPU per request than the client leaves more to it; the ratio to nginx in the same"
    echo "column is the comparable figure, the absolute rates are not."
    echo
    echo "Server CPU per request during the client runs of all rounds (from /proc/PID/stat), microseconds:"
    echo
    echo "| page | daemon user | daemon system | nginx user | nginx system | ratio of totals |"
    echo "|---|---|---|---|---|---|"
    for p in $PAGES; do
        set -- $(per_request "${CPU[$p]}" "$(echo "${R[$p,c32]}" | field requests)") \
               $(per_request "${CPU[$p,ngx]}" "$(echo "${R[$p,c32_ngx]}" | field requests)")
        echo "| $p | $1 | $2 | $3 | $4 | $(awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN { if (c + d > 0) printf "%.2f", (a + b) / (c + d); else print "-" }') |"
    done
    echo
    echo "Most of a request's cost is the kernel's (accept, TCP send and receive, close): the same"
    echo "for both servers, and the generator's share of the two cores comes on top."
    echo
    echo "## The ceiling: a server that does nothing (mininfo's size)"
    echo
    echo "bench_minimal_server accepts, reads once, sends a fixed reply and closes: no parsing, log"
    echo "or allocation. Its ratio to nginx is the most any server can reach on this machine."
    echo
    echo "| server | wrk | ratio to nginx | client | ratio to nginx | CPU user us | CPU system us |"
    echo "|---|---|---|---|---|---|---|"
    wn=$(echo "${R[mininfo,wrk_ngx]}" | field rate); cn=$(echo "${R[mininfo,c32_ngx]}" | field rate)
    for row in "webapid mininfo:mininfo:wrk:c32" "bench_minimal_server:min:wrk:c32" "nginx:mininfo:wrk_ngx:c32_ngx"; do
        IFS=: read -r name key kw kc <<<"$row"
        w=$(echo "${R[$key,$kw]}" | field rate); c=$(echo "${R[$key,$kc]}" | field rate)
        set -- $(per_request "${CPU[$key,$kc]}" "$(echo "${R[$key,$kc]}" | field requests)")
        echo "| $name | $w | **$(ratio "$w" "$wn")** (${RANGE[$key,$kw]}) | $c | **$(ratio "$c" "$cn")** (${RANGE[$key,$kc]}) | $1 | $2 |"
    done
    echo
    echo "wrk errors: the daemon's reply header says \`Connection: Keep-Alive\` (its fixed reply"
    echo "format) although it closes every connection after one reply; wrk believes the header,"
    echo "finds the connection closed when it sends the next request, counts a read error and"
    echo "reconnects. The replies themselves are complete (the client, which reads to the close,"
    echo "counts no error); nginx says \`Connection: close\` and gets none."
    echo
    echo "## Latency (client, connect to close), microseconds"
    echo
    echo "| page | 1 client p50 | p99 | nginx p50 | p99 | 32 clients p50 | p99 | nginx p50 | p99 |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for p in $PAGES; do
        echo "| $p | $(echo "${R[$p,c1]}" | field p50_us) | $(echo "${R[$p,c1]}" | field p99_us) | $(echo "${R[$p,c1_ngx]}" | field p50_us) | $(echo "${R[$p,c1_ngx]}" | field p99_us) | $(echo "${R[$p,c32]}" | field p50_us) | $(echo "${R[$p,c32]}" | field p99_us) | $(echo "${R[$p,c32_ngx]}" | field p50_us) | $(echo "${R[$p,c32_ngx]}" | field p99_us) |"
    done
    echo
    echo "## Work per request (strace, mean of $N_TRACE requests)"
    echo
    echo "| page | processes started | system calls of the daemon | nginx system calls | allocations of the daemon | nginx allocations |"
    echo "|---|---|---|---|---|---|"
    for p in $PAGES; do
        echo "| $p | ${PROCS[$p]} | ${CALLS[$p]} | $NGX_CALLS | ${ALLOCS[$p]} | $NGX_ALLOCS |"
    done
    echo
    echo "Allocations: calls to malloc, calloc and realloc (nginx allocates from its own pools)."
    echo
    echo "## The write path: a static \`wan_conf\` set (17 nvram names), per request"
    echo
    echo "| processes started | package files read (parses) | by package | package files written | by package |"
    echo "|---|---|---|---|---|"
    echo "| $SET_PROCS | $(awk -v p="$PARSE_TOTAL" -v n=$N_SET 'BEGIN { printf "%.1f", p / n }') | ${PARSES:--} | $(awk -v p="$WRITTEN_TOTAL" -v n=$N_SET 'BEGIN { printf "%.1f", p / n }') | ${WRITTEN:--} |"
    echo
    echo "strace -f of the daemon over $N_SET sets: opens of a file in /etc/config for reading, and renames onto one."
    echo
    echo "## Daemon memory, kB (nginx worker beside it)"
    echo
    echo "| when | VmRSS | RssAnon | VmRSS at rest (2 s later) | RssAnon at rest |"
    echo "|---|---|---|---|---|"
    set -- $MEM_START; echo "| start (logged in) | $1 | $2 | - | - |"
    set -- $MEM_10K $REST_10K; echo "| after $AT_10K requests | $1 | $2 | $3 | $4 |"
    set -- $MEM_100K $REST_100K; echo "| after $AT_100K requests | $1 | $2 | $3 | $4 |"
    set -- $MEM_NGX; echo "| nginx worker, end | $1 | $2 | - | - |"
    echo
    echo "## UCI store (uci_bench) and nvtool"
    echo
    echo "| operation | time | baseline (same run) | ratio |"
    echo "|---|---|---|---|"
    rf=$(uci_ns BM_ReadFileBaseline); wr=$(uci_ns BM_WriteRenameBaseline)
    for k in BM_LoadAndLookup BM_LoadAndLookupDevicePackage; do
        echo "| $k | $(uci_ns $k) ns | read the file: $rf ns | $(ratio "$(uci_ns $k)" "$rf") |"
    done
    echo "| BM_SetSaveCommit | $(uci_ns BM_SetSaveCommit) ns | write + rename, no fsync: $wr ns | $(ratio "$(uci_ns BM_SetSaveCommit)" "$wr") |"
    echo "| nvtool get lanIpAddr (hyperfine) | $NV_US us | /bin/true: $TRUE_US us | $(ratio "$NV_US" "$TRUE_US") |"
    echo
    echo "## Stripped sizes, bytes"
    echo
    echo "| deliverable | host | mips |"
    echo "|---|---|---|"
    sizes
} | tee "$OUT"
