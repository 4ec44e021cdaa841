#!/usr/bin/python3
"""webapid_load.py: load on the web daemon from inside a board; prints what the
clients saw as JSON for tests/board/product/test_load.py to judge.

    webapid_load.py busy CLIENTS SECONDS      CLIENTS clients, each sending one
                                              request per connection, back to back
    webapid_load.py slow CLIENTS INTERVAL     CLIENTS clients sending their request
                                              one byte every INTERVAL seconds
    webapid_load.py idle CONNECTIONS SECONDS  CONNECTIONS connections that send
                                              nothing, held SECONDS, then closed

The load comes from the LAN side (192.168.1.100). Throughout, a probe (its own
process, from 192.168.1.1) sends a normal request every 50 ms and times it from
connect to the end of the reply. Before (after a short warm-up burst) and after, the
daemon's descriptors and resident memory are read from /proc; "after" is taken
once the descriptor count is back at its start (or after 15 s). The kernel's
count of connections dropped for a full listen queue is reported too.
"""
import asyncio
import json
import os
import socket
import subprocess
import sys
import time

SERVER = ("192.168.1.1", 81)
LOAD_FROM = "192.168.1.100"
PROBE_FROM = "192.168.1.1"
REQUEST = b"GET /?opt=mininfo&fname=t&function=get HTTP/1.0\r\nHost: 192.168.1.1\r\n\r\n"


def daemon_pid():
    return int(subprocess.run(["pidof", "webapid"], capture_output=True, text=True,
                              check=True).stdout.split()[0])


def usage(pid):
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    with open(f"/proc/{pid}/status") as f:
        kb = {l.split(":")[0]: int(l.split()[1]) for l in f if l.startswith(("VmRSS", "RssAnon"))}
    return {"fds": fds, "rss_kb": kb["VmRSS"], "anon_kb": kb["RssAnon"]}


def listen_drops():
    """Connections the kernel dropped because a listen queue was full (the
    board's network namespace: only the daemon listens here)."""
    with open("/proc/net/netstat") as f:
        lines = [l.split() for l in f if l.startswith("TcpExt:")]
    return int(dict(zip(lines[0][1:], lines[1][1:]))["ListenDrops"])


async def warm_up():
    """Load before the start level is read: the first requests open the log
    file and bring the daemon's code in, the first burst sets up what the
    allocator keeps for the next one."""
    await busy(64, 0.5)


def complete(reply):
    """A whole reply: status line, headers and the announced body, ending in a
    JSON object with an error member."""
    head, sep, body = reply.partition(b"\r\n\r\n")
    if not sep or not head.startswith(b"HTTP/1.0 200 OK\r\n"):
        return False
    length = [l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
    if not length or int(length[0].split(b":")[1]) != len(body):
        return False
    try:
        return "error" in json.loads(body)
    except ValueError:
        return False


async def connect(source):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setblocking(False)
    sock.bind((source, 0))
    loop = asyncio.get_running_loop()
    await loop.sock_connect(sock, SERVER)
    return sock


async def read_all(sock):
    loop = asyncio.get_running_loop()
    chunks = []
    while True:
        data = await loop.sock_recv(sock, 65536)
        if not data:
            return b"".join(chunks)
        chunks.append(data)


async def one_request(stats, pace=None):
    loop = asyncio.get_running_loop()
    try:
        sock = await connect(LOAD_FROM)
    except OSError as e:
        stats["connect_errors"][type(e).__name__] = stats["connect_errors"].get(
            type(e).__name__, 0) + 1
        return
    try:
        stats["sent"] += 1
        if pace is None:
            await loop.sock_sendall(sock, REQUEST)
        else:
            for i in range(len(REQUEST)):
                await loop.sock_sendall(sock, REQUEST[i:i + 1])
                if i + 1 < len(REQUEST):
                    await asyncio.sleep(pace)
        reply = await read_all(sock)
        if complete(reply):
            stats["answered"] += 1
        else:
            stats["bad"].append(reply[:200].decode("latin-1"))
    except OSError as e:
        stats["bad"].append(f"{type(e).__name__}: {e}")
    finally:
        sock.close()


def new_stats():
    return {"sent": 0, "answered": 0, "bad": [], "connect_errors": {}}


async def busy(clients, seconds):
    stats = new_stats()
    deadline = time.monotonic() + seconds

    async def client():
        while time.monotonic() < deadline:
            await one_request(stats)

    await asyncio.gather(*(client() for _ in range(clients)))
    return stats


async def slow(clients, interval):
    stats = new_stats()
    await asyncio.gather(*(one_request(stats, pace=interval) for _ in range(clients)))
    return stats


async def idle(connections, seconds):
    """Connections that send nothing. The daemon may close some to make room
    (counted as evicted when it has closed them by the end)."""
    socks = []
    errors = 0

    async def opened():
        try:
            return await asyncio.wait_for(connect(LOAD_FROM), 5)
        except (OSError, asyncio.TimeoutError):
            return None

    # In batches that the listen queue (20) holds.
    for first in range(0, connections, 16):
        for s in await asyncio.gather(*(opened() for _ in range(min(16, connections - first)))):
            if s is None:
                errors += 1
            else:
                socks.append(s)
    await asyncio.sleep(seconds)
    evicted = 0
    for s in socks:
        try:
            if s.recv(1) == b"":
                evicted += 1
        except BlockingIOError:
            pass
        except OSError:
            evicted += 1
        s.close()
    return {"opened": len(socks), "connect_errors": errors, "evicted": evicted}


def probe(stop_after):
    """Child process: a normal client every 50 ms; prints its latencies (ms) and
    failures as JSON."""
    latencies, failures = [], []
    end = time.monotonic() + stop_after
    while time.monotonic() < end:
        t = time.monotonic()
        try:
            with socket.create_connection(SERVER, timeout=10,
                                          source_address=(PROBE_FROM, 0)) as s:
                s.sendall(REQUEST)
                chunks = []
                while data := s.recv(65536):
                    chunks.append(data)
            ms = (time.monotonic() - t) * 1000
            if complete(b"".join(chunks)):
                latencies.append(round(ms, 2))
            else:
                failures.append(b"".join(chunks)[:200].decode("latin-1"))
        except OSError as e:
            failures.append(f"{type(e).__name__}: {e}")
        time.sleep(max(0.0, 0.05 - (time.monotonic() - t)))
    json.dump({"latencies": latencies, "failures": failures}, sys.stdout)


def wait_back(pid, start, timeout=15):
    """Waits until the daemon holds no more descriptors than at the start."""
    end = time.monotonic() + timeout
    t0 = time.monotonic()
    while True:
        now = usage(pid)
        if now["fds"] <= start["fds"] or time.monotonic() > end:
            now["settle_s"] = round(time.monotonic() - t0, 2)
            return now
        time.sleep(0.1)


def peak_watch(pid, peak, stop):
    async def watch():
        while not stop.is_set():
            try:
                peak["fds"] = max(peak["fds"], len(os.listdir(f"/proc/{pid}/fd")))
            except OSError:
                pass
            await asyncio.sleep(0.05)
    return watch()


async def run(kind, count, value):
    pid = daemon_pid()
    await warm_up()
    start = usage(pid)
    drops = listen_drops()
    length = {"busy": value, "slow": len(REQUEST) * value, "idle": value}[kind] + 0.5
    prober = subprocess.Popen([sys.executable, __file__, "probe", str(length)],
                              stdout=subprocess.PIPE, text=True)
    peak = {"fds": start["fds"]}
    stop = asyncio.Event()
    watcher = asyncio.create_task(peak_watch(pid, peak, stop))
    t = time.monotonic()
    load = await {"busy": busy, "slow": slow, "idle": idle}[kind](count, value)
    elapsed = time.monotonic() - t
    stop.set()
    await watcher
    probe_out = json.loads(prober.communicate()[0])
    after = wait_back(pid, start)
    return {"kind": kind, "count": count, "value": value, "elapsed_s": round(elapsed, 2),
            "load": load, "probe": probe_out, "start": start, "peak_fds": peak["fds"],
            "after": after, "same_daemon": daemon_pid() == pid,
            "listen_drops": listen_drops() - drops}


def main():
    if not os.environ.get("BOARD_ROOT"):
        sys.exit("webapid_load.py runs inside a board only")
    if sys.argv[1] == "probe":
        probe(float(sys.argv[2]))
        return
    kind, count, value = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    json.dump(asyncio.run(run(kind, count, value)), sys.stdout)


if __name__ == "__main__":
    main()
