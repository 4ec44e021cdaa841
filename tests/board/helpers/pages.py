"""Driving the configuration pages of webapid from a test, as the user interface does.

    login(board)
    reply = call(board, "lan_conf", "set", ip="192.168.5.1", mask="255.255.255.0", server="1")
    keys(reply)        # member names in reply order
    dict(reply)["error"]
A parameter given as None is left out of the request (absent, unlike "").
"""
import json
import threading
import urllib.parse

# Shell metacharacters of every kind: quotes, substitutions, separators, a
# newline, a backslash. A value made of them must be stored and shown exactly and
# run nothing ("date -s" would show in the action log, the file in /etc would stay).
HOSTILE = "a'b\"$(date -s pwned)`date -s pwned`;touch /etc/pwned|\n\\"  # 55 characters
HOSTILE_31 = "'`date -s pw`\";$(date -s pw)|\n\\"  # fits an SSID or a key
# Without the firewall lists' separators ',' and ';' (43 characters).
HOSTILE_FIELD = "'b\"$(date -s pw)`date -s pw`|&>/etc/pwned\n\\"


def call(board, opt, function="set", **params):
    """The reply as a list of (member, value) pairs in reply order."""
    params = {k: v for k, v in params.items() if v is not None}
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params},
                                   quote_via=urllib.parse.quote)
    r = board.http("GET", "/?" + query)
    assert r.status == 200
    return json.loads(r.body, object_pairs_hook=list)


def api(board, opt, function="set", **params):
    """The reply as a dict."""
    return dict(call(board, opt, function, **params))


def keys(reply):
    return [k for k, _ in reply]


def login(board):
    assert api(board, "login", name="admin", password="Wt4pz")["error"] == 0


def nvram(board, name):
    """A one-line configuration value by nvram name (nvtool prints a trace first)."""
    return board.exec("nvtool", "get", name, check=True).stdout.rstrip("\n").split("\n")[-1]


def uci_get(board, path):
    """The value at a UCI path as `uci get` prints it, None when there is none."""
    r = board.exec("uci", "-q", "get", path)
    return r.stdout[:-1] if r.returncode == 0 else None


def staged(board):
    """Configuration changes saved but not committed (`uci changes`)."""
    return board.exec("uci", "changes", check=True).stdout


def messages(board):
    """System-action message types sysctld has received, in order."""
    return [int(line.split("msg-type=")[1].split(",")[0])
            for line in board.console().splitlines() if "printMsgComlib" in line]


def wait_message(board, type_):
    return board.wait_for(lambda: type_ in messages(board), 15, f"message {type_}")


def assert_hostile_ran_nothing(board):
    assert not [a for a in board.actions() if "date -s pw" in a]
    assert not board.exists("/etc/pwned")


def traced(board, pid, what, act):
    """The system calls `what` (strace -e trace=...) of process pid and its children
    while act() runs: strace's output text."""
    out = {}
    tracer = threading.Thread(target=lambda: out.update(r=board.sh(
        f"strace -f -qq -e trace={what} -e signal=none -p {pid} & echo $! >/tmp/tracer.pid; wait",
        timeout=120)))
    tracer.start()
    # Attached once the process names its tracer.
    board.wait_for(lambda: "TracerPid:\t0\n" not in board.read(f"/proc/{pid}/status"), 20,
                   "strace attached")
    act()
    board.exec("sh", "-c", "kill -INT $(cat /tmp/tracer.pid)", check=True)
    tracer.join()
    return out["r"].stderr
