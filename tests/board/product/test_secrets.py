"""Secrets stay out of other users' reach: no page puts a key or password on a
command line (the process table shows every command line to every user), and
the files holding them are readable by their owner only, across commits."""
import json
import stat

from pages import login, wait_message

MARK = "-secret-mark"  # every secret below ends so; nothing else on the board does


def secret(n):
    return f"Qk{n:02d}{MARK}"


# Every page that writes a secret, each with its own (page, parameters).
PAGES = [
    ("wifi_ap", dict(enable=1, ssid="Home", channel=6, hssid=0, bw=0, encrypt=2, band="11ng",
                     key=secret(1))),
    ("wifi_ap5g", dict(enable=1, ssid="Home5", channel=36, hssid=0, bw=0, security=1, txpower=20,
                       key=secret(2))),
    ("guest_ap", dict(enable=1, ssid="Guest", encrypt=2, key=secret(3))),
    ("wan_conf", dict(wanmode=2, user="u", passwd=secret(4))),
    ("cvpnclient_conf", dict(type=1, serverip="vpn.example.net", username="alice",
                             password=secret(5))),
    ("g4_conf", dict(enable=1, configtype=1, ndistype=0, apn="internet", dialnum="*99#",
                     username="bob", password=secret(6), pin=secret(7))),
    ("ddnsv4_conf", dict(enable=1, server="no-ip.com", domain="x.example.org", user="me",
                         **{"pass": secret(8)})),
    ("wisp_conf", dict(ssid="Upstream", channel=11, security="WPA2PSK/AES", key=secret(9),
                       enablebridge=0, extap2g="MyAP")),
    ("wisp_conf", dict(ssid="Upstream5", channel=36, enc="WPAPSK/TKIP", key=secret(10),
                       extap2g="MyAP", romanen=0)),
    ("login_account", dict(passwd=secret(11))),
    # Last: the wizard ends in a reboot.
    ("wzd_conf", dict(wanmode=2, user="u", passwd=secret(12), ssid="Wiz", security=2,
                      key=secret(13))),
]

# Runs in the board: every page of PAGES in turn (as the logged-in LAN client,
# through the loopback front-end path) while one thread samples every process's
# command line. (A trace of the daemons' execve calls would be exact, but the
# sanitizer build's leak check cannot run in traced processes.)
RUN_PAGES = r"""
import json, os, socket, sys, threading, time, urllib.parse
pages, mark = json.loads(sys.argv[1]), sys.argv[2]
def ask(opt, function, params):
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params})
    s = socket.create_connection(("127.0.0.1", 81), timeout=60)
    s.sendall(f"GET /api?{query} HTTP/1.0\r\nIP-FROM: 192.168.1.100\r\nX: y\r\n\r\n".encode())
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    return json.loads(data.split(b"\r\n\r\n", 1)[1])["error"]
seen, commands, done = set(), set(), threading.Event()
# Processes started while the pages run: commands of the daemons (the pages
# set secrets in-process; sysctld applies the changes with commands).
running = {pid for pid in os.listdir("/proc") if pid.isdigit()}
def sample():
    me = str(os.getpid())
    while not done.is_set():
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or pid == me:
                continue
            if pid not in running:
                commands.add(pid)
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    line = f.read().replace(b"\0", b" ").decode(errors="replace")
            except OSError:
                continue
            if mark in line:
                seen.add(line)
sampler = threading.Thread(target=sample)
sampler.start()
# A station list file left writable by everyone gets the daemon's own mode.
open("/tmp/extender_status", "w").close()
os.chmod("/tmp/extender_status", 0o666)
errors = []
for opt, params in pages:
    errors.append(ask(opt, "set", params))
    if opt == "wisp_conf" and len(errors) == 8:
        ask(opt, "get", {})  # the uplink's state reads the station list
        status_mode = oct(os.stat("/tmp/extender_status").st_mode & 0o777)
    if opt == "login_account":
        ask("login", "set", {"name": "admin", "password": params["passwd"]})
    if opt != "wzd_conf":
        time.sleep(0.5)  # the daemon's and sysctld's commands of this page
done.set()
sampler.join()
print(json.dumps(dict(errors=errors, seen=sorted(seen), commands=len(commands),
                      status_mode=status_mode,
                      log_mode=oct(os.stat("/tmp/webmgmt.log").st_mode & 0o777))))
"""

SECRET_PACKAGES = ("ddns", "network", "qvcloudserver", "system", "wireless")


def mode(board, path):
    return stat.S_IMODE(int(board.exec("stat", "-c", "%f", path, check=True).stdout, 16))


def test_no_secret_on_a_command_line_and_secret_files_stay_private(board):
    for name in SECRET_PACKAGES:
        assert mode(board, f"/etc/config/{name}") == 0o600, name
    login(board)
    r = board.exec("python3", "-c", RUN_PAGES, json.dumps(PAGES), MARK, check=True, timeout=300)
    got = json.loads(r.stdout)
    assert got["errors"] == [0] * len(PAGES), got["errors"]
    assert got["commands"] > 0  # the sampling is quick enough to see the daemons' commands
    assert got["seen"] == [], got
    assert (got["status_mode"], got["log_mode"]) == ("0o644", "0o644")
    # Every page committed its package; each stays private, also after the reboot.
    wait_message(board, 300)
    board.wait_action("reboot")
    board.wait_boots(2)
    for name in SECRET_PACKAGES:
        assert mode(board, f"/etc/config/{name}") == 0o600, name
    text = board.read("/etc/config/wireless") + board.read("/etc/config/network")
    assert secret(13) in text and secret(12) in text  # the wizard's writes arrived
    # Staged changes are private too, and so is what a commit of them writes.
    board.exec("uci", "set", f"wireless.default_radio0.key={secret(14)}", check=True)
    assert mode(board, "/tmp/.uci/wireless") == 0o600
    assert mode(board, "/tmp/.uci") & 0o077 == 0
    board.exec("uci", "commit", "wireless", check=True)
    assert mode(board, "/etc/config/wireless") == 0o600
    # The factory reset brings the packages back as private as they shipped.
    board.exec("firstboot", "-y", check=True)
    for name in SECRET_PACKAGES:
        assert mode(board, f"/etc/config/{name}") == 0o600, name
