"""sysctld in the board: its start-up and the command sequence of each
system-action message, seen through the action log of the simulated tools."""
import pytest

# Puts one system-action message on the queue from inside the board, with the
# kernel's layout (a native long type, then the text: 256 bytes unless told).
SEND = r"""
import ctypes, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
qid = libc.msgget(libc.ftok(b"/var/", 120), 0o1660)
size = int(sys.argv[3])
msg = struct.pack(f"l{size}s", int(sys.argv[1]), sys.argv[2].encode())
sys.exit(libc.msgsnd(qid, msg, size, 0) != 0)
"""

NETWORK = ["network restart", "dnsmasq stop", "dnsmasq start"]
SENTINEL = (801, "ddns restart")


def send(board, type_, text="", size=256):
    board.exec("python3", "-c", SEND, str(type_), text, str(size), check=True)


def actions_of(board, *messages, expect=()):
    """Sends the messages, then a sentinel; returns the action lines in between.
    sysctld finishes each action before it takes the next message, so the
    sentinel's line marks the end of everything sent before it. `expect` tells
    how many sentinel-like lines the messages themselves make."""
    start = len(board.actions())
    for m in messages:
        send(board, *m)
    send(board, SENTINEL[0])
    wanted = list(expect).count(SENTINEL[1]) + 1
    lines = board.wait_for(lambda: (a := board.actions()[start:]).count(SENTINEL[1]) >= wanted
                           and a, timeout=30, what="sentinel action")
    assert lines[-1] == SENTINEL[1], lines
    return lines[:-1]


def set_nvram(board, name, value):
    board.exec("nvtool", "set", f"{name}={value}", check=True)
    board.exec("nvtool", "commit", check=True)


def probe_address(board):
    return "192.168.77.77/" in board.exec("ip", "-4", "addr", "show", "br-lan").stdout


def running(board, name):
    return board.exec("pgrep", "-f", name).returncode == 0


def test_start_up(board):
    assert "SOFT_WARE_VERSION" in board.read("/tmp/version_info")
    assert board.read("/sys/class/leds/ap147:green:start/brightness").strip() == "1"
    log = board.read("/var/systemLog.txt").splitlines()
    assert log[0] == "001" and log[1].endswith(",1, System has started completed.")
    assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langen.js")
    assert running(board, "keyd")
    assert not running(board, "netprobe.sh")  # the device is not configured yet


def test_start_up_on_configured_device_with_unknown_language(board):
    board.exec("uci", "set", "system.@system[0].isconfig=1", check=True)
    board.exec("uci", "set", "system.@system[0].langtype=12", check=True)
    board.exec("uci", "commit", "system", check=True)
    board.exec("reboot")
    board.wait_boots(2)
    board.wait_for(lambda: running(board, "netprobe.sh"), what="netprobe.sh")
    assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langsc.js")


@pytest.mark.parametrize("type_, expected", [
    (200, NETWORK + ["firewall restart"]),
    (800, ["ddns restart"]),
    (803, ["firewall restart"]),
    (809, ["firewall restart"]),
    (810, NETWORK + ["firewall restart"]),
    (402, ["wifi"]),
    (999, []),
])
def test_action_sequence(module_board, type_, expected):
    assert actions_of(module_board, (type_,), expect=expected) == expected


def test_messages_run_one_after_another(module_board):
    expected = ["firewall restart"] + NETWORK + ["firewall restart", "ddns restart"]
    assert actions_of(module_board, (803,), (200,), (800,), expect=expected) == expected
    line = "printMsgComlib:124:msg-type=999,msg-text=\n"
    seen = module_board.console().count(line)
    assert actions_of(module_board, (999,)) == []
    assert module_board.console().count(line) == seen + 1


def test_time_zone_is_written_as_text(module_board):
    for tz in ("CST-8", "x\"; touch /tmp/owned; echo \"'$(id)%s"):
        assert actions_of(module_board, (802, tz)) == ["sysntpd restart"]
        assert module_board.read("/etc/TZ") == tz + "\n"
    assert not module_board.exists("/tmp/owned")


def test_network_change_probes_bridge_only_without_dhcp_server(board):
    set_nvram(board, "lanDhcpdEnabled", "1")
    assert actions_of(board, (401,)) == NETWORK
    assert running(board, "lampd") and running(board, "netprobe.sh")
    assert not probe_address(board)

    set_nvram(board, "lanDhcpdEnabled", "0")
    assert actions_of(board, (401,)) == NETWORK
    assert probe_address(board)
    board.wait_for(lambda: board.exists("/var/run/udhcpc-brtest.pid"), what="udhcpc pid file")


def read_or_none(board, path):
    r = board.exec("cat", "--", path)
    return r.stdout if r.returncode == 0 and r.stdout.strip() else None


def start_wan_client(board):
    board.exec("sh", "-c", "udhcpc -i eth1 -b -p /var/run/udhcpc-wan.pid -s /bin/true "
               ">/dev/null 2>&1", check=True)
    return board.wait_for(lambda: read_or_none(board, "/var/run/udhcpc-wan.pid"),
                          what="WAN client pid file").strip()


def probe_client(board):
    return board.wait_for(lambda: read_or_none(board, "/var/run/udhcpc-brtest.pid"),
                          what="probe client pid file").strip()


def alive(board, pid):
    return board.exec("test", "-e", f"/proc/{pid}").returncode == 0


def test_probe_replaces_only_its_own_dhcp_client(board):
    set_nvram(board, "lanDhcpdEnabled", "0")
    wan = start_wan_client(board)
    assert actions_of(board, (103,)) == NETWORK
    first = probe_client(board)
    assert actions_of(board, (401,)) == NETWORK
    second = board.wait_for(lambda: (p := probe_client(board)) != first and p, what="new probe")
    assert not alive(board, first) and alive(board, second)
    assert alive(board, wan)  # the WAN's client keeps its lease


def test_wan_change_probes_only_without_lan_dhcp_server(board):
    set_nvram(board, "lanDhcpdEnabled", "1")
    assert actions_of(board, (103,)) == NETWORK
    assert not probe_address(board)
    set_nvram(board, "lanDhcpdEnabled", "0")
    assert actions_of(board, (103,)) == NETWORK
    assert probe_address(board)


def test_wanguard_restart(board):
    assert not running(board, "wanguard")
    assert actions_of(board, (811,)) == NETWORK + ["firewall restart"]
    assert running(board, "wanguard")
