"""Faults around page writes and the front server: an account that cannot be read,
a full /tmp, a package that cannot be read, a lock another process holds, idle
connections on port 80, firmware uploads that end early, reversed port ranges.

Each test prints its figures as trials, survived (ended as they must), lost.
Scaled down for `make test`; NEX_FAULT_FULL=1 runs the full counts (20 damaged
account configurations, 60 rounds of 6 page writes into a full /tmp, 30 writes
beside an unreadable package, 12 held locks, 1,500 idle connections held past the
idle limit, 10 uploads of each kind that end early, 50 reversed ranges).
"""
import json
import os
import random
import re
import socket
import time
import urllib.parse

import pytest

from conftest import start_board, finish_board, fail_on_reports
from pages import api, messages, nvram, staged

FULL = os.environ.get("NEX_FAULT_FULL") == "1"
ACCOUNT_TRIALS = 20 if FULL else 3
FULL_TMP_TRIALS = 60 if FULL else 2
UNREADABLE_TRIALS = 30 if FULL else 4
LOCK_TRIALS = 12 if FULL else 2
IDLE_CONNECTIONS = 1500
IDLE_HOLD = 15 if FULL else 2  # past the front server's 10 s idle limit when full
UPLOAD_TRIALS = 10 if FULL else 1  # of each way an upload ends early
RANGE_TRIALS = 50 if FULL else 5


def figures(point, trials, survived):
    print(f"{point}: {trials} trials, {survived} survived, {trials - survived} lost")


@pytest.fixture(scope="module")
def ui_board(tmp_path_factory):
    h = start_board(tmp_path_factory.mktemp("board"), ui=True)
    yield h
    fail_on_reports(finish_board(h))


@pytest.fixture
def board(ui_board):
    """The shared board, logged in with the factory account."""
    assert api(ui_board, "login", name="admin", password="Wt4pz")["error"] == 0
    return ui_board


def config_files(board):
    """The committed packages' text, by name."""
    out = board.sh("cd /etc/config && for f in *; do printf '== %s\\n' \"$f\"; cat \"$f\"; done",
                   check=True).stdout
    return dict(re.findall(r"== (\S+)\n(.*?)(?=\n== |\Z)", out, re.S))


def change_files(board):
    """Every change file of the save dir with its size (nothing staged: all empty)."""
    out = board.sh("cd /tmp/.uci 2>/dev/null && for f in *; do [ -f \"$f\" ] && "
                   "echo \"$f $(wc -c <\"$f\")\"; done; true").stdout
    return {name: int(size) for name, size in (l.split() for l in out.splitlines())}


def nothing_staged(board):
    return staged(board) == "" and not any(change_files(board).values())


# --- an account that cannot be read ------------------------------------------------------

def test_unreadable_account_refuses_every_login(board):
    assert api(board, "login_account", passwd="owner-pass")["error"] == 0
    original = board.read("/etc/config/system")
    lines = original.split("\n")
    rng = random.Random()
    survived = 0
    try:
        for i in range(ACCOUNT_TRIALS):
            at = rng.randrange(1, len(lines))
            broken = "\n".join(lines[:at] + ["\tstray line"] + lines[at:])
            board.write("/etc/config/system", broken)
            owner = api(board, "login", name="admin", password="owner-pass")["error"]
            factory = api(board, "login", name="admin", password="Wt4pz")["error"]
            kept = board.read("/etc/config/system") == broken and nothing_staged(board)
            logged = "the account cannot be read" in board.read("/tmp/webmgmt.log")
            survived += (owner, factory, kept, logged) == (10001, 10001, True, True)
            assert (owner, factory, kept, logged) == (10001, 10001, True, True), (i, at)
    finally:
        board.write("/etc/config/system", original)
    assert api(board, "login", name="admin", password="owner-pass")["error"] == 0
    assert api(board, "login", name="admin", password="Wt4pz")["error"] == 10001
    assert api(board, "login_account", passwd="Wt4pz")["error"] == 0
    figures("unreadable /etc/config/system line, factory account refused", ACCOUNT_TRIALS,
            survived)


# --- /tmp full ------------------------------------------------------------------------------

# /tmp limited to what it holds plus LEAVE free pages (a small tmpfs limit).
FILL = """used=$(df -k --output=used /tmp | tail -1)
mount -o remount,size=$((used + 1024))k /tmp
dd if=/dev/zero of=/tmp/filler bs=4096 2>/dev/null
truncate -s -$(($1 * 4096)) /tmp/filler
"""
EMPTY = "rm -f /tmp/filler; mount -o remount,size=50% /tmp"


def page_writes(board, rng, password):
    """Page writes with the values they store (by nvram name) and the messages they
    send on success (none from the password and work-mode pages)."""
    n = rng.randrange(2, 250)
    level = rng.randrange(1, 4)
    mode = rng.randrange(0, 2)
    if nvram(board, "DportFilterNum").strip() in ("", "0"):
        rule = ({"act": "add", "enable": "1", "startport": str(n), "endport": str(n + 10),
                 "protocol": "0", "name": f"f{n}"}, {"DportFilterNum": "1"})
    else:
        rule = ({"act": "del", "index": "1"}, {"DportFilterNum": "0"})
    return [
        ("dmz_conf", {"enable": "1", "ip": f"192.168.1.{n}"}, 1,
         {"DMZEnable": "1", "DMZAddress": f"192.168.1.{n}"}),
        ("ddnsv4_conf", {"enable": "1", "server": "dyndns.org", "domain": f"h{n}.example.net",
                         "user": f"u{n}", "pass": f"p{n}", "interval": "60"}, 1,
         {"DDNS": f"h{n}.example.net", "DDNSAccount": f"u{n}"}),
        ("wifi_level", {"level": str(level)}, 1, {"TxPower": ["10", "15", "20"][level - 1]}),
        ("login_account", {"passwd": password}, 0, {}),
        ("workmode", {"workmode": str(mode)}, 0, {"workMode": ["ap", "router"][mode]}),
        ("dportfilter_conf", rule[0], 1, rule[1]),
    ]


def test_full_tmp_stores_all_or_nothing_and_nothing_later(board):
    rng = random.Random()
    password = "Wt4pz"
    trials = survived = refused = sent = 0
    before_messages = len(messages(board))
    try:
        for i in range(FULL_TMP_TRIALS):
            leave = 0 if i % 2 == 0 else rng.randrange(1, 4)
            new_password = f"pw-{rng.randrange(10**6)}"
            for opt, params, sends, stores in page_writes(board, rng, new_password):
                before = config_files(board)
                board.exec("sh", "-c", FILL, "fill", str(leave), check=True)
                try:
                    error = api(board, opt, **params)["error"]
                finally:
                    board.sh(EMPTY)
                clean = nothing_staged(board)
                trials += 1
                if error == 10001:
                    refused += 1
                    ok = config_files(board) == before and clean
                else:
                    ok = error == 0 and clean and \
                        all(nvram(board, k) == v for k, v in stores.items())
                    sent += sends
                    if opt == "login_account":
                        password = new_password
                survived += ok
                assert ok, (opt, params, leave, error, staged(board), change_files(board))
                assert api(board, "login", name="admin", password=password)["error"] == 0
        # A later save of another page commits its own change and nothing else.
        before = config_files(board)
        assert api(board, "ntp_conf", zonevalue="3", ntpen="0")["error"] == 0
        after = config_files(board)
        changed = {k for k in after if after[k] != before.get(k)}
        assert changed <= {"system"}, changed
        # Refused writes sent no message.
        board.wait_for(lambda: len(messages(board)) >= before_messages + sent + 1, 15,
                       "the successful writes' messages")
        time.sleep(0.5)
        assert len(messages(board)) == before_messages + sent + 1
    finally:
        board.sh(EMPTY)
        api(board, "workmode", workmode="1")
        if password != "Wt4pz":
            assert api(board, "login", name="admin", password=password)["error"] == 0
            assert api(board, "login_account", passwd="Wt4pz")["error"] == 0
    assert refused > 0
    figures(f"/tmp full ({refused} refused with 10001)", trials, survived)


# --- a package that cannot be read ----------------------------------------------------------

def test_unreadable_package_blocks_only_writes_of_itself(board):
    rng = random.Random()
    trials = survived = 0
    # Packages no page writes: while one cannot be read, every page still saves.
    for i in range(UNREADABLE_TRIALS):
        victim = rng.choice(["upnpd", "samba", "qos", "radvd"])
        original = board.read(f"/etc/config/{victim}")
        board.write(f"/etc/config/{victim}", original + "stray line\n")
        try:
            n = rng.randrange(2, 250)
            error = api(board, "dmz_conf", enable="1", ip=f"192.168.1.{n}")["error"]
            ok = error == 0 and nvram(board, "DMZAddress") == f"192.168.1.{n}" and \
                nothing_staged(board)
        finally:
            board.write(f"/etc/config/{victim}", original)
        trials += 1
        survived += ok
        assert ok, (victim, error)
    # The LAN page writes network, dhcp and firewall: with network unreadable it
    # stores nothing at all (it used to commit dhcp.lan.ignore before failing).
    original = board.read("/etc/config/network")
    board.write("/etc/config/network", original + "stray line\n")
    try:
        before = config_files(board)
        error = api(board, "lan_conf", ip="192.168.1.1", mask="255.255.255.0", server="0")["error"]
        ok = error == 10001 and config_files(board) == before and nothing_staged(board)
    finally:
        board.write("/etc/config/network", original)
    trials += 1
    survived += ok
    assert ok, error
    figures("unreadable package", trials, survived)


# --- a lock another process holds -----------------------------------------------------------

HOLD_LOCK = """import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(60)
"""


def test_held_lock_is_waited_for_two_seconds_then_the_write_answers_10001(board):
    # A package's lock (taken by commits) or its change file's (taken by reads
    # and saves), held by another process past the wait.
    # The work-mode page writes two packages (system, dhcp): neither is committed.
    cases = [("/etc/config/.system.lock", "workmode", {"workmode": "0"}),
             ("/tmp/.uci/system", "login_account", {"passwd": "not-while-locked"}),
             ("/etc/config/.firewall.lock", "dmz_conf", {"enable": "1", "ip": "192.168.1.10"}),
             ("/tmp/.uci/firewall", "dmz_conf", {"enable": "1", "ip": "192.168.1.11"})]
    trials = survived = 0
    for path, opt, params in (cases * LOCK_TRIALS)[:LOCK_TRIALS]:
        board.sh("mkdir -p /tmp/.uci && touch /tmp/.uci/firewall /tmp/.uci/system")
        pid = board.sh(f"python3 -c '{HOLD_LOCK}' {path} >/tmp/held 2>&1 & echo $!").stdout.strip()
        try:
            board.wait_for(lambda: board.read("/tmp/held").startswith("held"), 10, "the lock")
            before = config_files(board)
            t = time.monotonic()
            error = api(board, opt, **params)["error"]
            took = time.monotonic() - t
            # Another client is answered meanwhile.
            other = api(board, "mininfo", "get")["error"]
            ok = error == 10001 and other == 0 and took < 10 and config_files(board) == before
        finally:
            board.exec("kill", pid)
        # The old password still logs in; nothing is left staged.
        ok = ok and nothing_staged(board) and \
            api(board, "login", name="admin", password="Wt4pz")["error"] == 0
        trials += 1
        survived += ok
        assert ok, (path, opt, error, took)
        print(f"{path} held: {opt} answered {error} after {took:.1f} s")
    assert api(board, "dmz_conf", enable="1", ip="192.168.1.9")["error"] == 0
    figures("held lock", trials, survived)


# --- idle connections on port 80 ------------------------------------------------------------

IDLE = r"""import json, socket, sys, time
n, hold = int(sys.argv[1]), float(sys.argv[2])
server = ("192.168.1.1", 80)
socks = []
for _ in range(n):
    s = socket.socket()
    s.setblocking(False)
    s.bind(("192.168.1.100", 0))
    try:
        s.connect(server)
    except BlockingIOError:
        pass
    socks.append(s)
time.sleep(0.3)
ok, failed = 0, []
end = time.monotonic() + hold
while time.monotonic() < end:
    t = time.monotonic()
    try:
        with socket.create_connection(server, timeout=3, source_address=("192.168.1.1", 0)) as c:
            c.sendall(b"GET / HTTP/1.0\r\nHost: 192.168.1.1\r\n\r\n")
            reply = b""
            while data := c.recv(65536):
                reply += data
        if reply.startswith(b"HTTP/1.0 200"):
            ok += 1
        else:
            failed.append(reply[:40].decode("latin-1"))
    except OSError as e:
        failed.append(type(e).__name__)
    time.sleep(max(0.0, 0.2 - (time.monotonic() - t)))
alive = 0
for s in socks:
    try:
        alive += s.recv(1) != b""
    except BlockingIOError:
        alive += 1
    except OSError:
        pass
    s.close()
print(json.dumps({"ok": ok, "failed": failed, "alive": alive}))
"""


def test_idle_connections_to_port_80_lock_nobody_out(ui_board):
    r = ui_board.exec("/usr/bin/python3", "-c", IDLE, IDLE_CONNECTIONS, IDLE_HOLD, timeout=120)
    assert r.returncode == 0, r.stderr
    out = json.loads(r.stdout)
    assert out["failed"] == [] and out["ok"] > 0, out
    if IDLE_HOLD > 10:
        assert out["alive"] == 0, out  # every one closed at the idle limit
    figures(f"{IDLE_CONNECTIONS} idle connections on port 80 (requests of another client)",
            out["ok"] + len(out["failed"]), out["ok"])


# --- firmware uploads that end early --------------------------------------------------------

def front_login(board):
    body = urllib.parse.urlencode({"opt": "login", "fname": "t", "function": "set",
                                   "name": "admin", "password": "Wt4pz"})
    with socket.create_connection(("127.0.0.1", board.ui_port), timeout=20) as s:
        s.sendall(b"POST /api?opt=login HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded"
                  b"\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body.encode()))
        reply = b""
        while data := s.recv(65536):
            reply += data
    assert b'"error": 0' in reply, reply


def upload_start(board, total, send):
    s = socket.create_connection(("127.0.0.1", board.ui_port), timeout=20)
    s.sendall(b"POST /cgi-bin/upload HTTP/1.1\r\nHost: 192.168.1.1\r\n"
              b"Content-Length: %d\r\n\r\n" % total)
    s.sendall(os.urandom(send))
    return s


def upload_processes(board):
    """Pids of the upload script's shells that lighttpd started."""
    out = board.sh("for p in /proc/[0-9]*; do grep -qs cgi-bin/upload $p/cmdline && "
                   "[ \"$(cat /proc/$(cut -d' ' -f4 $p/stat)/comm)\" = lighttpd ] && "
                   "echo ${p#/proc/}; done; true").stdout
    return out.split()


def leftovers(board):
    return board.sh("ls -a /tmp | grep -e tmpFW -e upload; true").stdout.split()


def test_firmware_upload_ending_early_leaves_no_file(ui_board):
    board = ui_board
    front_login(board)
    trials = survived = 0
    for _ in range(UPLOAD_TRIALS):
        for how in ("aborted", "killed", "/tmp full"):
            if how == "/tmp full":
                board.exec("sh", "-c", FILL, "fill", "64", check=True)
            try:
                s = upload_start(board, 3_000_000, 1_000_000 if how != "/tmp full" else 3_000_000)
                if how == "killed":
                    pids = board.wait_for(lambda: upload_processes(board), 10, "the upload script")
                    board.wait_for(lambda: leftovers(board), 10, "the part file")
                    board.exec("kill", "-9", *pids)
                if how == "/tmp full":
                    reply = b""
                    while data := s.recv(65536):
                        reply += data
                    # Refused by the script (10001) or by the front server, never stored.
                    answered = b'"error": 0' not in reply and not board.exists("/tmp/tmpFW")
                else:
                    time.sleep(0.2)
                    answered = True
                s.close()
            finally:
                if how == "/tmp full":
                    board.sh(EMPTY)
            try:
                board.wait_for(lambda: not leftovers(board), 15, "no part file left")
                gone = True
            except AssertionError:
                gone = False
            ok = answered and gone
            trials += 1
            survived += ok
            assert ok, (how, answered, leftovers(board))
    figures("firmware upload aborted, killed or into a full /tmp", trials, survived)


# --- reversed port ranges -------------------------------------------------------------------

def test_port_filter_refuses_a_reversed_range(board):
    rng = random.Random()
    survived = 0
    before = (nvram(board, "DportFilterRules"), board.read("/etc/config/firewall"))
    for _ in range(RANGE_TRIALS):
        end = rng.randrange(1, 65535)
        start = rng.randrange(end + 1, 65536)
        error = api(board, "dportfilter_conf", act="add", enable="1", startport=str(start),
                    endport=str(end), protocol="0", name="rev")["error"]
        ok = error == 10002 and (nvram(board, "DportFilterRules"),
                                 board.read("/etc/config/firewall")) == before
        survived += ok
        assert ok, (start, end, error)
    figures("reversed port range", RANGE_TRIALS, survived)
