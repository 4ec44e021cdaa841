"""The web daemon under load: many busy clients, slow clients, idle connections.
It answers every complete request, keeps serving a normal client quickly, holds
at most 256 connections, and gives its descriptors and memory back afterwards.

`make test` runs each scenario for a few seconds; NEX_LOAD_FULL=1 runs them at
full size: 200 clients for 60 s, 50 clients sending one byte a second, 300 idle
connections held past the daemon's 10 s idle limit.

Latency: a probe client sends a normal request every 50 ms throughout and times
it from connect to the last reply byte, on the board, on a machine the load
generator shares. At full size 99 % of the probes must take at most 100 ms; the
scaled-down runs (which may share a loaded 2-core machine with other tests and
a sanitizer build) require a median of at most 100 ms and no probe waiting 3 s
or more (a stalled daemon or a dropped connection).
"""
import json
import os
import statistics
from pathlib import Path

import pytest

from conftest import build_dir

FULL = os.environ.get("NEX_LOAD_FULL") == "1"
SCRIPT = Path(__file__).parents[1] / "in_board" / "webapid_load.py"
CAP = 256
LATENCY_MS = 100


def sanitizer_build():
    cache = build_dir() / "CMakeCache.txt"
    return cache.exists() and "NEX_SANITIZE:BOOL=ON" in cache.read_text()


def emulated_build():
    """A cross build whose programs run through the emulator (build/emulator)."""
    return (build_dir() / "emulator").is_dir()


def load(board, *args):
    r = board.exec("/usr/bin/python3", SCRIPT, *map(str, args), timeout=600)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def check_probe(out):
    # A connection the listen queue had no room for waits a second for its
    # next try: the stall that load must not cause.
    assert out["listen_drops"] == 0, out
    probe = out["probe"]
    assert probe["failures"] == [], probe["failures"][:5]
    lat = sorted(probe["latencies"])
    assert len(lat) >= 10, probe
    median, p99, worst = statistics.median(lat), lat[int(len(lat) * 0.99)], lat[-1]
    print(f"{out['kind']}: {out['load']}; probe {len(lat)} requests, median {median:.1f} ms, "
          f"99% {p99:.1f} ms, max {worst:.1f} ms; descriptors {out['start']['fds']} -> "
          f"{out['peak_fds']} -> {out['after']['fds']}, resident "
          f"{out['start']['rss_kb']} -> {out['after']['rss_kb']} kB, "
          f"{out['listen_drops']} dropped by the listen queue")
    if FULL:
        assert p99 <= LATENCY_MS, lat[-20:]
    else:
        assert median <= LATENCY_MS, lat
        assert worst < 3000, lat[-5:]


def check_returns(out):
    """Descriptors back at the start, memory back near it: what a burst took is
    given back, whatever its size. A sanitizer build keeps freed memory in
    quarantine by design, and an emulated build's resident memory is the
    emulator's, whose translation cache grows with the code a burst runs, so
    only descriptors are checked there."""
    assert out["same_daemon"]
    assert out["after"]["fds"] == out["start"]["fds"], out
    # At the cap a new connection is accepted before an old one gives way.
    assert out["peak_fds"] <= out["start"]["fds"] + CAP + 1, out
    if not sanitizer_build() and not emulated_build():
        assert out["after"]["rss_kb"] <= out["start"]["rss_kb"] + 256, out


def test_busy_clients_are_all_answered(module_board):
    out = load(module_board, "busy", 200, 60 if FULL else 3)
    l = out["load"]
    assert l["bad"] == [] and l["connect_errors"] == {}, l
    assert l["answered"] == l["sent"] > 200, l
    check_probe(out)
    check_returns(out)


def test_slow_clients_are_answered_when_complete(module_board):
    out = load(module_board, "slow", 50, 1 if FULL else 0.05)
    l = out["load"]
    assert l["bad"] == [] and l["connect_errors"] == {}, l
    assert l["answered"] == l["sent"] == 50, l
    check_probe(out)
    check_returns(out)


def test_idle_connections_lock_nobody_out(module_board):
    hold = 30 if FULL else 2
    out = load(module_board, "idle", 300, hold)
    l = out["load"]
    assert l["opened"] == 300 and l["connect_errors"] == 0, l
    # Room was made for the connections over the cap (and for the probe); past
    # the idle limit every one of them is closed.
    assert l["evicted"] >= 300 - CAP, l
    if FULL:
        assert l["evicted"] == 300, l
    check_probe(out)
    check_returns(out)
