"""The web daemon on port 81: framing, envelopes, login, status pages and robustness.

Requests through the board's relay come from LAN client 192.168.1.100; requests
that must come from a loopback peer (the local front end that may name the
client in "IP-FROM") are made by a small client run inside the board.
"""
import gzip
import json
import random
import socket
import threading
import time

import pytest
from pages import traced
from simboard import layout

# What board processes run with: sanitizer reports go to the board's state dir.
BOARD_ASAN = layout.sanitizer_env(layout.BOARD_SANITIZER)["ASAN_OPTIONS"]

LAN_CLIENT = "192.168.1.100"


def api(board, query, body=None, headers=None):
    method = "POST" if body is not None else "GET"
    r = board.http(method, "/api?" + query, body=body, headers=headers)
    assert r.status == 200
    return r


def call(board, query, **kw):
    return api(board, query, **kw).json()


def pairs(text):
    """JSON object text as an ordered list of (member, value)."""
    return json.loads(text, object_pairs_hook=list)


LOOPBACK_CLIENT = r"""
import socket, sys
req = sys.stdin.read().replace("\n", "\r\n").encode()
s = socket.create_connection(("127.0.0.1", 81), timeout=20)
s.sendall(req)
data = b""
while chunk := s.recv(65536):
    data += chunk
sys.stdout.write(data.split(b"\r\n\r\n", 1)[1].decode())
"""


def from_loopback(board, query, ip_from=None):
    """A GET from a peer on 127.0.0.1 inside the board, optionally naming the client."""
    head = f"GET /api?{query} HTTP/1.0\nHost: 127.0.0.1\n"
    if ip_from:
        head += f"IP-FROM: {ip_from}\n"
    r = board.exec("python3", "-c", LOOPBACK_CLIENT, input=head + "Accept: */*\n\n", check=True)
    return json.loads(r.stdout)


def login(board, password="Wt4pz", name="admin", extra=""):
    return call(board, f"opt=login&fname=x&function=set&name={name}&password={password}{extra}")


def nv(board, name):
    """A configuration value (nvtool prints the translation layer's trace first)."""
    out = board.exec("nvtool", "get", name).stdout.rstrip("\n").split("\n")
    return out[-1] if out else ""


# --- framing and envelopes ---------------------------------------------------------


def test_get_query_is_answered_with_envelope_in_order(module_board):
    r = api(module_board, "opt=mininfo&fname=a&function=get")
    assert r.headers["content-type"] == "text/plain; charset=utf-8"
    assert r.headers["content-length"] == str(len(r.body))
    members = pairs(r.text)
    assert [k for k, _ in members] == ["opt", "fname", "function", "workmode", "is5g", "error"]
    assert members[0][1] == "mininfo" and members[-1] == ("error", 0)
    assert r.text.startswith('{ "opt": "mininfo", ')


@pytest.mark.parametrize("query, text", [
    ("opt=main", '{ "error": 20100000 }'),
    ("fname=x&function=get", '{ "error": 20100000 }'),
    ("opt=nosuch&fname=x&function=get", '{ "error": 20100000 }'),
    ("opt=main&fname=x&function=put", '{ "opt": "main", "fname": "x", "error": 20100000 }'),
    ("opt=main&fname=a%2Fb&function=put", '{ "opt": "main", "fname": "a\\/b", "error": 20100000 }'),
    ("opt=main&fname=a%0Cb&function=put", '{ "opt": "main", "fname": "a\\u000cb", "error": 20100000 }'),
])
def test_undispatchable_envelopes(module_board, query, text):
    assert api(module_board, query).text == text


def test_study_url_var_is_wrapped(module_board):
    assert api(module_board, "opt=study_url_var&fname=x").text == \
        'var study_url_var = { "error": 20100000 };'


def test_body_overrides_query(module_board):
    body = "opt=mininfo&fname=fromBody"
    r = call(module_board, "opt=nosuch&fname=fromQuery&function=get", body=body,
             headers={"Content-Length": str(len(body))})
    assert r["opt"] == "mininfo" and r["fname"] == "fromBody" and r["error"] == 0


def test_post_waits_for_announced_body(module_board):
    body = b"opt=mininfo&fname=late"
    with socket.create_connection(("127.0.0.1", module_board.port), timeout=20) as s:
        s.sendall(b"POST /api?function=get HTTP/1.1\r\nContent-Length: %d\r\nHost: 192.168.1.1\r\n\r\n"
                  % len(body) + body[:5])
        time.sleep(0.5)
        s.sendall(body[5:])
        reply = s.recv(65536)
        while chunk := s.recv(65536):
            reply += chunk
    assert json.loads(reply.split(b"\r\n\r\n", 1)[1])["fname"] == "late"


# Input that arrives after the request has been read (while the page runs its
# command) is still unread when the daemon closes, which makes the close send a
# reset: the reply must have left whole before it.
LATE_INPUT_CLIENT = r"""
import socket
s = socket.create_connection(("192.168.1.1", 81), timeout=20)
s.sendall(b"GET /api?opt=main&fname=x&function=get HTTP/1.0\r\n\r\n")
s.sendall(b"trailing bytes the daemon never reads")
data = read_all(s)
head, _, body = data.partition(b"\r\n\r\n")
length = [l for l in head.split(b"\r\n") if l.startswith(b"Content-Length: ")]
print(len(body), length[0].split()[1].decode() if length else "-", body[-1:].decode() or "-")
"""


def test_reply_is_whole_when_input_arrives_after_the_request(module_board):
    for _ in range(5):
        got, announced, last = module_board.exec(
            "python3", "-c", READ_ALL + LATE_INPUT_CLIENT, check=True).stdout.split()
        assert (got, last) == (announced, "}")


@pytest.mark.parametrize("request_bytes", [
    b"GET /index.html HTTP/1.1\r\nHost: 192.168.1.1\r\n\r\n",     # no "?"
    b"GET /api?opt=mininfo&fname=x&function=get HTTP/1.1\r\nHost: 192.168.1.1\r\n\r\n"
    + b"x" * 9000,                                      # over the 8192-byte limit
])
def test_refused_requests_get_no_reply(module_board, request_bytes):
    assert module_board.raw(request_bytes) == b""


def test_gzip_reply_decompresses_to_the_plain_text(module_board):
    q = "opt=main&fname=x&function=get"
    plain = api(module_board, q)
    # Accept-Encoding on the last header line is not seen; put it first.
    r = api(module_board, q, headers={"Accept-Encoding": "gzip, deflate", "X-Pad": "1"})
    assert r.headers.get("content-encoding") == "gzip"
    assert r.body[:4] == b"\x1f\x8b\x08\x00" and r.body[9] == 3
    unzipped = gzip.decompress(r.body).decode()
    # Uptime may tick between the two requests; everything else is the same text.
    strip = lambda t: [m for m in pairs(t) if m[0] != "uptime"]
    assert strip(unzipped) == strip(plain.text)
    wrapped = api(module_board, "opt=study_url_var&fname=x",
                  headers={"Accept-Encoding": "gzip", "X-Pad": "1"})
    assert gzip.decompress(wrapped.body) == b'var study_url_var = { "error": 20100000 };'


# --- login -----------------------------------------------------------------------------


def test_protected_page_before_and_after_login(board):
    q = "opt=rtime_info&fname=x&function=get"
    assert call(board, q)["error"] == 10007
    assert login(board, password="wrong")["error"] == 10001
    assert call(board, q)["error"] == 10007
    r = login(board)
    assert r["error"] == 0 and r["isconfig"] == 0
    r = call(board, q)
    assert r["error"] == 0
    assert [k for k in r][3:] == ["udpconnect", "tcpconnect", "downloaddata", "uploaddata",
                                  "totalmem", "freemem", "usemem", "memusage", "cpuusage", "error"]
    total, free, used = int(r["totalmem"]), float(r["freemem"]), float(r["usemem"])
    assert r["freemem"].count(".") == 1 and len(r["freemem"].split(".")[1]) == 2
    assert r["usemem"].count(".") == 1 and len(r["usemem"].split(".")[1]) == 2
    assert used == max(0.0, round(total - free, 2)) or abs(free + used - total) <= 1.01
    assert 0 <= r["memusage"] <= 100


def test_plain_password_is_hashed_at_first_login_and_stays_valid(board):
    assert nv(board, "Password") == "Wt4pz"
    assert login(board)["error"] == 0
    stored = nv(board, "Password")
    assert stored.startswith("$6$") and "Wt4pz" not in stored
    assert login(board)["error"] == 0
    assert login(board, password="Wt4pZ")["error"] == 10001
    # A value sent unencoded, blanks and line breaks included, is masked whole.
    body = "opt=login&fname=x&function=set&name=admin&password=correct horse\r\nbattery"
    assert call(board, "a=1", body=body)["error"] == 10001
    log = board.read("/tmp/webmgmt.log")
    assert "password=***" in log and "Wt4pz" not in log
    assert "horse" not in log and "battery" not in log


def test_default_account_is_written_from_the_defaults_file_on_first_use(board):
    board.exec("uci", "set", "system.@system[0].login=", check=True)
    board.exec("uci", "commit", "system", check=True)
    assert nv(board, "Login") in ("", " ")
    # Even a failing login writes the default account first.
    assert login(board, password="nope")["error"] == 10001
    assert nv(board, "Login") == "admin"
    assert nv(board, "Password").startswith("$6$")
    assert login(board)["error"] == 0


def test_login_missing_parameters_and_language(board):
    assert call(board, "opt=login&fname=x&function=set&name=admin")["error"] == 10002
    assert call(board, "opt=login&fname=x&function=set&password=Wt4pz")["error"] == 10002
    assert login(board, extra="&lang=1")["error"] == 0
    assert nv(board, "langType") == "1"
    assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langsc.js")
    for lang in ("9", "4294967297"):   # out of the table (also past the int range): English
        assert login(board, extra="&lang=1")["error"] == 0
        assert login(board, extra="&lang=" + lang)["error"] == 0
        assert nv(board, "langType") == "0", lang
        assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langen.js")


def test_ip_from_is_believed_only_from_loopback(board):
    q = "opt=host_list&fname=x&function=get"
    good = "opt=login&fname=x&function=set&name=admin&password=Wt4pz"
    # The local front end without a client address, or naming one that can never
    # be logged in (its own, or one too long to keep): no login possible.
    for ip_from in (None, "127.0.0.1", "2001:db8::1234:5678"):
        assert from_loopback(board, good, ip_from=ip_from)["error"] == 10001, ip_from
    # The front end naming a client logs that client in ...
    assert from_loopback(board, good, ip_from="192.168.1.50")["error"] == 0
    assert from_loopback(board, q, ip_from="192.168.1.50")["error"] == 0
    assert from_loopback(board, q, ip_from="127.0.0.1")["error"] == 10007
    assert from_loopback(board, q)["error"] == 10007
    # ... but a LAN peer cannot borrow that address with the header.
    r = call(board, q, headers={"IP-FROM": "192.168.1.50", "X-Pad": "1"})
    assert r["error"] == 10007


def test_login_account_limits_and_logout_of_everyone(board):
    assert login(board)["error"] == 0
    set_pw = "opt=login_account&fname=x&function=set&passwd="
    assert call(board, "opt=login_account&fname=x&function=get") == \
        {"opt": "login_account", "fname": "x", "function": "get", "error": 0}
    assert call(board, "opt=login_account&fname=x&function=set")["error"] == 10002
    assert call(board, set_pw)["error"] == 10002
    assert call(board, set_pw + "p" * 32)["error"] == 10002
    assert login(board)["error"] == 0   # unchanged
    assert call(board, set_pw + "q" * 31)["error"] == 0
    assert nv(board, "Password").startswith("$6$")
    # The table is empty: this client must log in again, with the new password.
    assert call(board, "opt=host_list&fname=x&function=get")["error"] == 10007
    assert login(board)["error"] == 10001
    assert login(board, password="q" * 31)["error"] == 0
    assert "q" * 31 not in board.read("/tmp/webmgmt.log")


# --- status pages ------------------------------------------------------------------------

MAIN_MEMBERS = ["isconfig", "workmode", "is5g", "wisp", "lanip", "wanmode", "wanphy_link",
                "link_status", "wanip", "ssid", "apclissid", "apclichannel", "channel",
                "security", "wifipasswd", "ssid5g", "channel5g", "security5g", "wifipasswd5g",
                "fmversion", "hardversion", "buildtime", "uptime", "wanmac", "wanphymac",
                "lanmac", "lanphymac", "bssid", "wlanphymac", "bssid5g", "wanmodestr"]
ONLY_5G = {"ssid5g", "channel5g", "security5g", "wifipasswd5g", "bssid5g"}


def main_page(board, extra=""):
    r = api(board, "opt=main&fname=x&function=get" + extra)
    members = pairs(r.text)
    assert [k for k, _ in members[:3]] == ["opt", "fname", "function"]
    assert members[-1][0] == "error"
    return dict(members[3:-1]), [k for k, _ in members[3:-1]]


def test_main_members_in_order_with_and_without_5g(board):
    values, order = main_page(board)
    assert order == MAIN_MEMBERS
    assert values["is5g"] == 1
    # Not logged in: the Wi-Fi keys stay empty; asking for the logged-in view is refused.
    assert values["wifipasswd"] == "" and values["wifipasswd5g"] == ""
    for flag in ("1", "4294967296"):   # any non-zero number, also past the int range
        assert call(board, "opt=main&fname=x&function=get&login=" + flag)["error"] == 10007
    assert login(board)["error"] == 0
    values, _ = main_page(board, "&login=1")
    assert values["wifipasswd"] == nv(board, "WPAPSK1")
    assert values["lanip"] == nv(board, "lanIpAddr")
    assert values["wanip"] == "10.0.0.2" and values["link_status"] == 1
    mac = board.read("/sys/class/net/eth1/address").strip().upper()
    assert values["wanmac"] == values["wanphymac"] == mac
    assert values["lanmac"] == board.read("/sys/class/net/br-lan/address").strip().upper()

    board.exec("rm", "/sys/class/net/wifi1", check=True)   # a board without 5 GHz radio
    values, order = main_page(board)
    assert order == [m for m in MAIN_MEMBERS if m not in ONLY_5G]
    assert values["is5g"] == 0


def test_main_security_flag(board):
    # Only the text "none" means an open network; an empty value reads as " ".
    for value, security in (("none", 0), ("", 1), ("None", 1), ("psk2", 1)):
        board.exec("nvtool", "set", "EncrypType=" + value, check=True)
        values, _ = main_page(board)
        assert values["security"] == security, value


def test_main_reads_the_wan_carrier_without_starting_a_process(board):
    assert login(board)["error"] == 0
    pid = board.exec("pidof", "webapid").stdout.split()[0]
    got = {}
    trace = traced(board, pid, "process", lambda: got.update(v=main_page(board, "&login=1")[0]))
    assert got["v"]["wanphy_link"] == 1
    assert not [c for c in ("execve", "clone", "fork") if c in trace], trace
    # The cable unplugged and back: the kernel's carrier, a moment later.
    for carrier, link in (("false", 0), ("true", 1)):
        board.ctl("carrier", carrier)
        board.wait_for(lambda: main_page(board)[0]["wanphy_link"] == link, 5, f"link {link}")


CLIENTS = "\n".join([
    "AA:BB:CC:00:00:01;192.168.1.20;1;1;1;laptop;Dad;01:02:03;0;fw1",    # good
    "AA:BB:CC:00:00:02;192.168.1.21;0;0;1;phone;;00:00:01;0;fw2",        # offline
    "AA:BB:CC:00:00:03;192.168.1.22;1;0;0",                               # too short
    "AA:BB:CC:00:00:04;192.168.1.23;1;0;0;tv;;05:00:00;7;fw;with;semis",  # good
    "AA:BB:CC:00:00:05;192.168.1.24;4294967296;4294967296;4294967296;nas;;1;0;fw5",  # non-zero
]) + "\n"


def test_host_list(board):
    assert login(board)["error"] == 0
    board.ctl("clients", CLIENTS)
    board.write("/tmp/currentclientlist", CLIENTS)
    r = call(board, "opt=host_list&fname=x&function=get")
    assert r["error"] == 0 and r["hostnum"] == 3
    assert list(r)[3:] == ["hostnum", "hostlist", "error"]
    first, second, third = r["hostlist"]
    assert list(first) == ["firm", "ipmethod", "type", "ip", "mac", "hostname", "privatename",
                           "onlinetime"]
    assert first == {"firm": "fw1", "ipmethod": "dhcp", "type": 1, "ip": "192.168.1.20",
                     "mac": "AA:BB:CC:00:00:01", "hostname": "laptop", "privatename": "Dad",
                     "onlinetime": "01:02:03"}
    assert second["firm"] == "fw;with;semis" and second["ipmethod"] == "manual"
    assert second["type"] == 0
    assert (third["mac"], third["type"], third["ipmethod"]) == ("AA:BB:CC:00:00:05", 1, "dhcp")
    # Each call signals stawatch (from the daemon itself, no process), which
    # rewrites the list from the clients it sees.
    fewer = CLIENTS.splitlines(keepends=True)[0]
    board.ctl("clients", fewer)
    call(board, "opt=host_list&fname=x&function=get")
    board.wait_for(lambda: board.read("/tmp/currentclientlist") == fewer, what="list rewritten")


def test_host_list_without_client_file(board):
    assert login(board)["error"] == 0
    board.exec("sh", "-c", "killall -q stawatch; rm -f /tmp/currentclientlist")
    r = call(board, "opt=host_list&fname=x&function=get")
    assert r == {"opt": "host_list", "fname": "x", "function": "get", "error": 10001}


# --- robustness ------------------------------------------------------------------------

# For scripts run in the board: reads until the daemon closes or resets the connection.
READ_ALL = r"""
def read_all(s):
    data = b""
    try:
        while chunk := s.recv(65536):
            data += chunk
    except OSError:
        pass
    return data
"""


def test_slow_client_does_not_block_others_and_is_closed_after_10s(board):
    s = socket.create_connection(("127.0.0.1", board.port), timeout=30)
    s.sendall(b"GET /api?opt=mininfo&fname=x&function=get HTTP/1.1\r\nHost:")
    start = time.monotonic()
    assert call(board, "opt=mininfo&fname=x&function=get")["error"] == 0
    assert s.recv(100) == b""
    waited = time.monotonic() - start
    s.close()
    assert 9 <= waited <= 14


def test_many_idle_connections_do_not_lock_others_out(board):
    idle = []
    try:
        for _ in range(300):
            idle.append(socket.create_connection(("127.0.0.1", board.port), timeout=30))
        time.sleep(1)
        assert call(board, "opt=mininfo&fname=x&function=get")["error"] == 0
    finally:
        for s in idle:
            s.close()


FLOOD_BESIDE_A_SLOW_CLIENT = READ_ALL + r"""
import socket, sys, time
def connect(source):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("192.168.1.1", 81))
    return s
slow = connect("192.168.1.1")
slow.sendall(b"GET /api?opt=mininfo&fname=slow&function=get HTTP/1.0\r\n")
# One address fills the daemon's 256 places and more with requests that never
# come, while the slow client trickles its header lines (never idle for 10 s).
flood = []
for i in range(280):
    flood.append(connect("192.168.1.100"))
    if i % 20 == 0:
        slow.sendall(b"X: y\r\n")
time.sleep(0.5)
slow.sendall(b"\r\n")
slow.settimeout(10)
sys.stdout.write(read_all(slow).decode(errors="replace"))
"""


def test_flooding_address_gives_way_before_a_slow_client_of_another(board):
    r = board.exec("python3", "-c", FLOOD_BESIDE_A_SLOW_CLIENT, check=True, timeout=60)
    assert '"fname": "slow"' in r.stdout and r.stdout.rstrip().endswith('"error": 0 }')

PEER_RESETS = r"""
import socket, struct
for _ in range(50):
    s = socket.create_connection(("127.0.0.1", 81))
    s.sendall(b"GET /api?opt=main&fname=x&function=get HTTP/1.0\r\nHost: 192.168.1.1\r\n\r\n")
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    s.close()
"""


def test_daemon_survives_peers_that_close_mid_reply(board):
    board.exec("python3", "-c", PEER_RESETS, check=True)
    assert call(board, "opt=mininfo&fname=x&function=get")["error"] == 0
    assert board.exec("pidof", "webapid").returncode == 0


def test_second_daemon_reports_the_taken_port(module_board):
    r = module_board.exec("webapid", "a", "b", timeout=10)
    assert r.returncode == 1
    assert "cannot listen on port 81" in r.stderr
    assert call(module_board, "opt=mininfo&fname=x&function=get")["error"] == 0


STALLED_READERS = READ_ALL + r"""
import json, os, socket, sys, time
def rss_mb():
    pid = os.popen("pidof webapid").read().split()[0]
    status = open(f"/proc/{pid}/status").read()
    sanitized = "libasan" in open(f"/proc/{pid}/maps").read()
    return int(status.split("VmRSS:")[1].split()[0]) // 1024, sanitized
def ask(query, rcvbuf=None):
    s = socket.socket()
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect(("127.0.0.1", 81))
    s.sendall(f"GET /api?{query} HTTP/1.0\r\nIP-FROM: 192.168.1.77\r\nX: y\r\n\r\n".encode())
    return s
read_all(ask("opt=login&fname=x&function=set&name=admin&password=Wt4pz"))
base, sanitized = rss_mb()
whole = len(read_all(ask("opt=host_list&fname=x&function=get")))
# Clients that never read: five hang up once all are served, one stays silent.
readers = [ask("opt=host_list&fname=x&function=get", rcvbuf=4096) for _ in range(6)]
time.sleep(3)
held = rss_mb()[0]
for s in readers[1:]:
    s.close()
time.sleep(11)
after = rss_mb()[0]
stalled = len(read_all(readers[0]))
print(json.dumps(dict(whole=whole, stalled=stalled, base=base, held=held, after=after,
                      sanitized=sanitized)))
"""


def test_stalled_reply_is_closed_and_large_replies_give_memory_back(board):
    lines = [f"AA:BB:CC:00:{i >> 8 & 255:02X}:{i & 255:02X};192.168.{i >> 8 & 255}.{i & 255};"
             f"1;1;1;host-{i:05d};name-{i:05d};01:02:03;0;firmware-{i}" for i in range(10000)]
    board.ctl("clients", "\n".join(lines) + "\n")
    board.sh("cp /sim/ctl/clients /tmp/currentclientlist", check=True)
    # Small socket buffers in the board, so a reply cannot vanish into the kernel.
    board.write("/proc/sys/net/ipv4/tcp_wmem", "4096 16384 65536\n")
    r = json.loads(board.exec("python3", "-c", STALLED_READERS, check=True, timeout=60).stdout)
    assert r["whole"] > 1_000_000
    # The silent reader got part of the reply before the daemon gave up on it.
    assert 0 < r["stalled"] < r["whole"], r
    # Once the replies are gone, so is their memory (a sanitizer build keeps
    # freed memory in quarantine on purpose).
    if not r["sanitized"]:
        assert r["after"] <= r["base"] + 16, r


def stop_daemon(board):
    board.sh("kill $(pidof webapid); while pidof webapid >/dev/null; do sleep 0.1; done",
             check=True, timeout=20)


def test_daemon_without_an_event_set_says_so_before_detaching(board):
    stop_daemon(board)
    # Four descriptors: 0-2 and the listening socket; none is left for the event set.
    r = board.sh("ulimit -n 4; exec webapid", timeout=20)
    assert r.returncode == 1
    assert "webapid: cannot create the event set" in r.stderr
    assert board.exec("pidof", "webapid").returncode != 0


def test_failing_event_wait_is_logged_and_ends_the_daemon(board):
    stop_daemon(board)
    # Every wait fails as if the event set were gone: logged once, no busy loop.
    # (A sanitizer's leak check cannot run under strace, which holds the process.)
    r = board.exec("env", f"ASAN_OPTIONS={BOARD_ASAN}:detect_leaks=0",
                   "timeout", "20", "strace", "-f", "-qq", "-o", "/dev/null",
                   "-e", "inject=epoll_wait,epoll_pwait:error=EBADF", "webapid", "a", "b",
                   timeout=30)
    assert r.returncode == 1, r.returncode
    assert r.stdout.count("epoll_wait failed: Bad file descriptor") == 1


# --- other web sites, rebound names and password guessing ----------------------------

SET_PASSWORD = "opt=login_account&fname=x&function=set&passwd="


def test_writes_from_another_site_change_nothing(board):
    assert login(board)["error"] == 0
    before = nv(board, "Password")
    for headers in ({"Sec-Fetch-Site": "cross-site"},
                    {"Origin": "http://evil.example"},
                    {"Origin": "http://evil.example:81", "Sec-Fetch-Mode": "cors"},
                    {"Origin": "null"}):
        r = call(board, SET_PASSWORD + "taken1", headers=headers)
        assert r == {"opt": "login_account", "fname": "x", "function": "set",
                     "error": 10001}, headers
        assert nv(board, "Password") == before
    # login too: another site cannot log the browser in (or guess for it).
    r = call(board, "opt=login&fname=x&function=set&name=admin&password=Wt4pz",
             headers={"Sec-Fetch-Site": "cross-site"})
    assert r["error"] == 10001
    log = board.read("/tmp/webmgmt.log")
    assert log.count("request refused: cross-site request (Sec-Fetch-Site)") == 2
    assert "request refused: Origin names another host" in log
    # The router's own page (same origin, or its name with the front server's port) works.
    port = board.port
    r = call(board, SET_PASSWORD + "mine1", headers={
        "Origin": f"http://127.0.0.1:{port}", "Sec-Fetch-Site": "same-origin"})
    assert r["error"] == 0 and nv(board, "Password") != before
    assert login(board, password="mine1")["error"] == 0
    r = call(board, SET_PASSWORD + "mine2", headers={
        "Host": "router.lan:81", "Origin": "http://Router.lan", "X-Pad": "1"})
    assert r["error"] == 0
    assert login(board, password="mine2")["error"] == 0


def main_keys(board, host):
    return call(board, "opt=main&fname=x&function=get&login=1",
                headers={"Host": host, "X-Pad": "1"})


def test_foreign_host_name_gets_no_keys(board):
    assert login(board)["error"] == 0
    key = nv(board, "WPAPSK1")
    for host in ("evil.example", "router.evil.example", "router.lan.evil.example:81"):
        assert main_keys(board, host) == {"opt": "main", "fname": "x", "function": "get",
                                          "error": 10001}, host
    for host in ("192.168.1.1", "192.168.1.1:81", "[::1]:81", "localhost", "Router",
                 "router.LAN:81"):
        r = main_keys(board, host)
        assert r["error"] == 0 and r["wifipasswd"] == key, host
    # A new host name or LAN domain counts at once; the old name no longer does.
    board.exec("uci", "set", "system.@system[0].hostname=Gateway", check=True)
    board.exec("uci", "set", "dhcp.@dnsmasq[0].domain=home", check=True)
    board.exec("uci", "commit", check=True)
    assert main_keys(board, "gateway.home:81")["error"] == 0
    assert main_keys(board, "router.lan")["error"] == 10001
    assert main_keys(board, "gateway.lan")["error"] == 10001
    assert "request refused: Host is not one of the router's names" in \
        board.read("/tmp/webmgmt.log")


def test_randomized_site_headers_never_let_another_site_through(module_board):
    rng = random.Random(17)
    junk_chars = [chr(c) for c in range(0x20, 0x7f)] + ["\t", "\x01", "\x7f", "\xe9"]

    def junk(n):
        return "".join(rng.choice(junk_chars) for _ in range(rng.randrange(n + 1)))

    def port():
        return rng.choice(["", ":81", ":80", f":{rng.randrange(65536)}"])

    for _ in range(150):
        own = rng.choice(["192.168.1.1", "[::1]", "localhost", "Router", "ROUTER.lan"])
        kind = rng.randrange(4)
        host, host_ok = [
            (own + port(), True),
            (rng.choice(["evil.example", "router.evil", "x"]) + port(), False),
            ("a/" + junk(3000), False),
            (None, True),
        ][kind]
        fetch, cross = rng.choice([
            (None, False), ("cross-site", True), ("CROSS-SITE ", True),
            (rng.choice(["same-origin", "same-site", "none"]), False),
        ])
        origin, origin_ok = rng.choice([
            (None, True),
            ("null", False),
            (rng.choice(["http://", "https://"]) + own.swapcase() + port(), kind == 0),
            ("https://evil.example" + port(), False),
            ("http://" + junk(40) + "@" + junk(2000), False),
        ])
        lines = [f"{name}: {value}" for name, value in
                 (("Host", host), ("Origin", origin), ("Sec-Fetch-Site", fetch),
                  ("Referer", rng.choice([None, "http://evil.example/" + junk(500), junk(50)])))
                 if value is not None]
        rng.shuffle(lines)
        head = "GET /api?opt=mininfo&fname=f&function=get HTTP/1.1\r\n" + \
            "".join(line + "\r\n" for line in lines) + "\r\n"
        reply = module_board.raw(head.encode("latin-1"))
        body = json.loads(reply.split(b"\r\n\r\n", 1)[1])
        passes = host_ok and not cross and (fetch is not None or origin is None or origin_ok)
        # A comma makes a list (a front server's merge of repeated headers): refused.
        passes = passes and not any("," in v for v in (host, origin, fetch) if v)
        assert body["error"] == (0 if passes else 10001), head
    assert module_board.exec("pidof", "webapid").returncode == 0


# A sanitizer build insists on coming first among the preloaded libraries.
FAST_CLOCK = ["env", f"ASAN_OPTIONS={BOARD_ASAN}:verify_asan_link_order=0",
              "faketime", "-f", "+0 x30"]


def test_wrong_passwords_lock_the_address_until_the_lockout_passes(board):
    # The daemon runs on a clock 30 times as fast, so a lockout passes in seconds.
    stop_daemon(board)
    board.exec(*FAST_CLOCK, "webapid", check=True)
    board.wait_for(lambda: board.exec("pidof", "webapid").returncode == 0)
    for _ in range(6):
        assert login(board, password="wrong")["error"] == 10001
    # 5 failures lock for 30 s; the sixth, refused unchecked, doubles it to 60 s;
    # the right password now is refused too (and doubles it again, to 120 s).
    start = time.monotonic()
    assert login(board)["error"] == 10001
    assert call(board, "opt=host_list&fname=x&function=get")["error"] == 10007
    # Another address is not locked out.
    assert from_loopback(board, "opt=login&fname=x&function=set&name=admin&password=Wt4pz",
                         ip_from="192.168.1.50")["error"] == 0
    # Once 120 s have passed on the daemon's clock the right password works.
    time.sleep(max(0.0, 120 / 30 + 0.5 - (time.monotonic() - start)))
    assert login(board)["error"] == 0
    log = board.read("/tmp/webmgmt.log")
    assert log.count("login from 192.168.1.100 refused: locked out") == 1
    assert "Wt4pz" not in log and "wrong" not in log


# --- what a LAN attacker tries: header, method and log tricks, rotated lockouts -----

def envelope(reply):
    return json.loads(reply.split(b"\r\n\r\n", 1)[1])


def test_headers_methods_nul_and_log_lines_give_an_attacker_nothing(module_board):
    board = module_board
    assert login(board)["error"] == 0
    # The name of a header inside another header's value is text: no body is awaited.
    start = time.monotonic()
    reply = board.raw(b"GET /api?opt=mininfo&fname=x&function=get HTTP/1.0\r\n"
                      b"User-Agent: probe Content-Length: 99999\r\nHost: 192.168.1.1\r\n\r\n",
                      timeout=5)
    assert envelope(reply)["error"] == 0 and time.monotonic() - start < 4
    # Only GET and POST run a page: nothing else changes the password.
    before = nv(board, "Password")
    for method in ("PUT", "DELETE", "TRACE", "OPTIONS", "PATCH"):
        reply = board.raw(f"{method} /api?{SET_PASSWORD}taken1 HTTP/1.0\r\n\r\n".encode())
        assert envelope(reply) == {"opt": "login_account", "fname": "x", "function": "set",
                                   "error": 10001}, method
    # A site header given as a list (a front server's merge of two) is refused.
    for lines in ("Sec-Fetch-Site: same-origin, cross-site",
                  "Sec-Fetch-Site: same-origin\r\nOrigin: http://192.168.1.1, http://evil.example"):
        reply = board.raw(f"GET /api?{SET_PASSWORD}taken2 HTTP/1.0\r\nHost: 192.168.1.1\r\n"
                          f"{lines}\r\n\r\n".encode())
        assert envelope(reply)["error"] == 10001, lines
    assert nv(board, "Password") == before
    # A decoded NUL would store a value cut short.
    ssid = nv(board, "SSID1")
    r = call(board, "opt=wifi_ap&fname=x&function=set&enable=1&ssid=Ho%00me&channel=6&hssid=0"
             "&bw=0&encrypt=0&band=11ng")
    assert r["error"] == 10002 and nv(board, "SSID1") == ssid
    # Request text can never make a line of its own in the log.
    forged = "[login :104][1797213580] login from 6.6.6.6 refused: locked out for 900 s"
    body = f"opt=mininfo&fname=x&function=get&note=1\r\n{forged}\n\x1b[2K\x7f"
    reply = board.raw(f"POST /api? HTTP/1.0\r\nContent-Length: {len(body)}\r\n\r\n{body}".encode())
    assert envelope(reply)["error"] == 0
    log = board.read("/tmp/webmgmt.log")
    assert f"note=1\\r\\n{forged}\\n\\x1b[2K\\x7f" in log
    assert not any(line.startswith(forged) for line in log.split("\n"))
    assert "\x1b" not in log and "\x7f" not in log


# Sixty-five addresses guessing in turn: the first is locked out, the other 64
# fail once each, which must not push the lockout out of the daemon's table.
ROTATION = READ_ALL + r"""
import json, socket, sys
dest, port, net = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def login(n, password):
    s = socket.socket()
    s.bind((f"{net}.{n}", 0))
    s.settimeout(20)
    s.connect((dest, port))
    s.sendall(f"GET /api?opt=login&fname=x&function=set&name=admin&password={password} "
              "HTTP/1.0\r\n\r\n".encode())
    return json.loads(read_all(s).split(b"\r\n\r\n", 1)[1])["error"]
got = [login(1, "wrong") for _ in range(5)] + [login(1, "Wt4pz")]
got += [login(n, "wrong") for n in range(2, 66)]
got += [login(1, "Wt4pz"), login(66, "Wt4pz")]
print(json.dumps(got))
"""


def test_rotating_addresses_never_end_a_lockout(module_board):
    board = module_board
    # The board answers for every address of 10.9/16 (an attacker with many).
    board.exec("ip", "route", "add", "local", "10.9.0.0/16", "dev", "lo", check=True)
    # The front server, as the browser's requests meet it.
    board.sh("lighttpd -D -f /etc/lighttpd/lighttpd.conf >/dev/null 2>&1 & echo $! >/tmp/front.pid",
             check=True)
    try:
        board.wait_for(lambda: board.exec("python3", "-c", "import socket; socket.create_connection"
                                          "(('192.168.1.1', 80), timeout=1)").returncode == 0,
                       what="front server")
        # Straight to the daemon, and through the front server's "IP-FROM".
        for port, net in ((81, "10.9.3"), (80, "10.9.4")):
            got = json.loads(board.exec("python3", "-c", ROTATION, "192.168.1.1", str(port), net,
                                        check=True, timeout=120).stdout)
            assert got[:70] == [10001] * 70, (port, got)
            assert got[70:] == [10001, 0], port  # still locked; a newcomer still logs in
            # The log (and its rotated part) says so once.
            log = board.sh("cat /tmp/webmgmt.log.tmp /tmp/webmgmt.log 2>/dev/null").stdout
            assert log.count(f"login from {net}.1 refused: locked out") == 1
        # Two Sec-Fetch-Site headers, which the front server merges into a list.
        reply = board.exec("python3", "-c", READ_ALL + r"""
import socket, sys
s = socket.create_connection(("192.168.1.1", 80), timeout=20)
s.sendall(b"GET /api?opt=mininfo&fname=x&function=get HTTP/1.1\r\nHost: 192.168.1.1\r\n"
          b"Sec-Fetch-Site: same-origin\r\nSec-Fetch-Site: cross-site\r\nConnection: close\r\n\r\n")
sys.stdout.write(read_all(s).split(b"\r\n\r\n", 1)[1].decode())
""", check=True).stdout
        assert json.loads(reply)["error"] == 10001
    finally:
        board.sh("kill $(cat /tmp/front.pid)")
        board.exec("ip", "route", "del", "local", "10.9.0.0/16", "dev", "lo")


FRONT_CLIENT = r"""
import gzip, json, socket, sys
def get(path, headers=""):
    s = socket.create_connection(("192.168.1.1", 80), timeout=20)
    s.sendall(("GET %s HTTP/1.1\r\nHost: 192.168.1.1\r\nConnection: close\r\n%s\r\n"
               % (path, headers)).encode())
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    lines = head.decode().split("\r\n")
    fields = {k.lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:])}
    return int(lines[0].split()[1]), fields, body
out = {}
for path in sys.argv[1:]:
    status, fields, body = get(path, "Accept-Encoding: gzip, deflate\r\n")
    if fields.get("content-encoding") == "gzip":
        body = gzip.decompress(body)
    out[path] = [status, fields.get("content-type"), fields.get("content-encoding"),
                 body.decode(errors="replace")]
# The client's own "IP-FROM" is refused by the installed rule.
out["own-ip-from"] = get("/api?opt=mininfo&fname=x&function=get", "IP-FROM: 10.1.1.1\r\n")[0]
print(json.dumps(out))
"""


def test_installed_files_serve_the_interface_through_the_installed_front_server(module_board):
    board = module_board
    # `make install DESTDIR=/tmp/fw` without the build it starts with; then the
    # installed interface and front server configuration take the board's place.
    build = layout.build_dir()
    board.sh(f"DESTDIR=/tmp/fw cmake --install {build} >/dev/null", check=True, timeout=120)
    board.sh("mount --bind /tmp/fw/webs /webs && mount --bind /tmp/fw/etc/lighttpd /etc/lighttpd",
             check=True)
    try:
        # Only compressed copies of the interface's files are installed.
        assert board.exists("/webs/index.html.gz") and not board.exists("/webs/index.html")
        assert board.exists("/webs/static/js/ui.js.gz")
        board.sh("lighttpd -D -f /etc/lighttpd/lighttpd.conf >/dev/null 2>&1 & "
                 "echo $! >/tmp/front.pid", check=True)
        board.wait_for(lambda: board.exec("python3", "-c", "import socket; socket.create_connection"
                                          "(('192.168.1.1', 80), timeout=1)").returncode == 0,
                       what="front server")
        pages = ["/", "/static/js/ui.js", "/static/css/ui.css",
                 "/api?opt=mininfo&fname=x&function=get"]
        got = json.loads(board.exec("python3", "-c", FRONT_CLIENT, *pages, check=True).stdout)
        ui = layout.REPO / "ui"
        for path, source, ctype in (("/", "index.html", "text/html"),
                                    ("/static/js/ui.js", "static/js/ui.js", "text/javascript"),
                                    ("/static/css/ui.css", "static/css/ui.css", "text/css")):
            status, content_type, encoding, body = got[path]
            assert (status, encoding) == (200, "gzip"), path
            assert content_type.startswith(ctype), path
            assert body == (ui / source).read_text(), path
        # /api reaches the daemon on port 81, which knows the client from "IP-FROM".
        status, _, _, body = got[pages[3]]
        assert status == 200 and json.loads(body)["error"] == 0
        assert got["own-ip-from"] == 400
        # The upload path runs the installed script, which asks the daemon: its answer
        # (logged in or not) comes back, not the script's own 10001 for no answer.
        upload = board.exec("curl", "-s", "-X", "POST", "--data-binary", "x",
                            "http://192.168.1.1/cgi-bin/upload", check=True).stdout
        assert json.loads(upload)["error"] in (0, 10007), upload
    finally:
        board.sh("kill $(cat /tmp/front.pid) 2>/dev/null; umount /webs; umount /etc/lighttpd")
