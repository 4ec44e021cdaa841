"""The board's network: the hosts beside it, and the network, DHCP-server and
firewall services applying the committed configuration to real interfaces,
leases and packets."""
import ipaddress
import subprocess
from pathlib import Path

from conftest import REPO, start_board

BOARD = [str(REPO / "sim" / "board")]
PAGE = "/?opt=mininfo&fname=x&function=get"
PROVIDER = "10.0.0.1"

# A TCP service for a host: tells each client the address it came from.
SERVER = """
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", int(sys.argv[1])))
s.listen(8)
while True:
    c, peer = s.accept()
    c.sendall(("hello " + peer[0] + "\\n").encode())
    c.close()
"""
# A TCP client: prints what the service said, or why there was no answer.
CLIENT = """
import socket, sys
try:
    with socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=3) as s:
        print(s.recv(100).decode().strip())
except OSError as e:
    print(type(e).__name__)
"""


def uci(board, *changes, package):
    """uci set/delete/add commands (argument lists), then a commit of the package."""
    for change in changes:
        board.exec("uci", *change, check=True)
    board.exec("uci", "commit", package, check=True)


def restart(board, service):
    board.exec(f"/etc/init.d/{service}", "restart", check=True)


def serve(board, host, port):
    board.exec("sh", "-c", f'python3 -c "$1" {port} >/dev/null 2>&1 &', "sh", SERVER,
               host=host, check=True)
    board.wait_for(lambda: f":{port} " in board.exec("ss", "-ltnH", host=host).stdout,
                   10, f"service on {host}:{port}")


def connect(board, host, addr, port):
    return board.exec("python3", "-c", CLIENT, addr, str(port), host=host).stdout.strip()


def replug(board):
    """The LAN host's cable out and in: its DHCP client starts over."""
    board.exec("sh", "-c", "ip link set eth0 down && ip link set eth0 up", host="lan", check=True)


def lease_in(board, first, last, timeout=20):
    lo, hi = ipaddress.IPv4Address(first), ipaddress.IPv4Address(last)
    return board.wait_for(
        lambda: (a := board.addresses("eth0", host="lan"))
        and lo <= ipaddress.IPv4Interface(a[0]).ip <= hi and a[0],
        timeout, f"a LAN host lease in {first}-{last}")


def lan_mac(board):
    return board.exec("cat", "/sys/class/net/eth0/address", host="lan").stdout.strip()


def test_lan_host_leases_from_the_configured_pool(board):
    lease = lease_in(board, "192.168.1.100", "192.168.1.249")
    ip = lease.split("/")[0]
    assert lease.endswith("/24")
    mac = lan_mac(board)
    lines = [l.split() for l in board.read("/tmp/dhcp.leases").splitlines()]
    assert [l[2] for l in lines if l[1] == mac] == [ip]
    assert any(l[1] == "a4:5e:60:3c:11:0a" for l in lines)  # the leases found at boot stay
    out = board.exec("busybox", "wget", "-q", "-O-", f"http://192.168.1.1:81{PAGE}",
                     host="lan").stdout
    assert '"opt": "mininfo"' in out
    assert board.exec("cat", "/etc/resolv.conf", host="lan").stdout.split()[-1] == "192.168.1.1"

    uci(board, ["set", "dhcp.lan.start=20"], ["set", "dhcp.lan.limit=5"],
        ["set", "dhcp.lan.leasetime=1h"], package="dhcp")
    restart(board, "dnsmasq")
    replug(board)
    ip = lease_in(board, "192.168.1.20", "192.168.1.24").split("/")[0]
    expiry = [int(l.split()[0]) for l in board.read("/tmp/dhcp.leases").splitlines()
              if l.split()[2] == ip]
    now = int(board.exec("date", "+%s").stdout)
    assert len(expiry) == 1 and now + 3500 < expiry[0] <= now + 3600

    uci(board, ["set", "dhcp.lan.ignore=1"], package="dhcp")
    board.exec("/etc/init.d/dnsmasq", "stop", check=True)
    board.exec("/etc/init.d/dnsmasq", "start", check=True)
    board.exec("ip", "addr", "flush", "dev", "eth0", host="lan", check=True)
    replug(board)
    board.exec("sleep", "3")
    assert board.addresses("eth0", host="lan") == []
    assert board.exec("pidof", "dnsmasq").returncode == 0  # still the resolver


def test_lan_address_change_moves_bridge_host_and_relay(board):
    lease_in(board, "192.168.1.100", "192.168.1.249")
    uci(board, ["set", "network.lan.ipaddr=192.168.5.1"],
        ["set", "network.lan.netmask=255.255.255.0"], package="network")
    restart(board, "network")
    assert board.addresses("br-lan") == ["192.168.5.1/24", "192.168.5.100/32"]
    ip = lease_in(board, "192.168.5.100", "192.168.5.249").split("/")[0]
    route = board.exec("ip", "route", "show", "default", host="lan").stdout
    assert route.startswith("default via 192.168.5.1 ")
    out = board.exec("busybox", "wget", "-q", "-O-", f"http://192.168.5.1:81{PAGE}",
                     host="lan").stdout
    assert '"opt": "mininfo"' in out
    # The browser behind the relay follows, from the new subnet.
    assert board.http("GET", PAGE).status == 200
    assert ip != "192.168.5.100"
