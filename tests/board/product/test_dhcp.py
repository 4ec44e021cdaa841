"""The DHCP pages of webapid end to end: the client list from the DHCP server's
leases, address reservations (stored as the DHCP configuration's host sections and
served by the DHCP server) and the pool of the LAN page."""
import json
import urllib.parse

import pytest

from pages import HOSTILE, api, assert_hostile_ran_nothing, call, login, messages, staged, \
    uci_get, wait_message
from simboard import hosts

CONF = "/var/etc/dnsmasq.conf"  # what the DHCP server runs with
PRINTER = {"name": "printer", "mac": "02:11:22:33:44:55", "ip": "192.168.1.50"}


def from_lan_host(board, query):
    """A request from the LAN host, a client that never logged in."""
    r = board.exec("python3", "-c", "import sys, urllib.request; sys.stdout.write(urllib.request"
                   ".urlopen('http://192.168.1.1:81/?' + sys.argv[1], timeout=10).read().decode())",
                   query, host="lan", check=True)
    return json.loads(r.stdout)


def listed(board, opt):
    """The `list` member of a page's reply, its objects as dicts."""
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": "get"})
    reply = board.http("GET", "/?" + query).json()
    assert reply["error"] == 0
    return reply["list"]


def hosts_shown(board):
    """The host sections as `uci show dhcp` lists them (committed and staged)."""
    return [line for line in board.exec("uci", "show", "dhcp").stdout.splitlines()
            if ".host" in line or "=host" in line]


def served(board, line):
    return line in board.read(CONF).splitlines()


@pytest.fixture(scope="module")
def dhcp_board(module_board):
    module_board.lan_lease()
    return module_board


def test_pages_need_a_login_and_the_routers_own_site(dhcp_board):
    board = dhcp_board
    before, sent = hosts_shown(board), messages(board).count(812)
    for query in ("opt=dhcp_clients&fname=t&function=get",
                  "opt=dhcp_reservation_list&fname=t&function=get",
                  "opt=dhcp_reservation_conf&fname=t&function=set&act=add&name=printer"
                  "&mac=02:11:22:33:44:55&ip=192.168.1.50"):
        assert from_lan_host(board, query)["error"] == 10007, query
    login(board)
    for headers in ({"Sec-Fetch-Site": "cross-site"}, {"Origin": "http://evil.example"}):
        r = board.http("GET", "/?opt=dhcp_reservation_conf&fname=t&function=set&act=add"
                       "&name=printer&mac=02:11:22:33:44:55&ip=192.168.1.50", headers=headers)
        assert r.json()["error"] == 10001, headers
    assert hosts_shown(board) == before and staged(board) == ""
    assert messages(board).count(812) == sent


def test_client_list_shows_the_lan_hosts_lease(dhcp_board):
    board = dhcp_board
    login(board)
    address = board.lan_lease().split("/")[0]
    mac = hosts.host_mac(board.state, "lan").lower()
    reply = call(board, "dhcp_clients", "get")
    assert [k for k, _ in reply] == ["opt", "fname", "function", "num", "list", "error"]
    clients = listed(board, "dhcp_clients")
    assert dict(reply)["num"] == len(clients)
    mine = [c for c in clients if c["mac"].lower() == mac]
    assert len(mine) == 1
    assert list(mine[0]) == ["name", "mac", "ip", "remaining", "reserved"]
    assert (mine[0]["name"], mine[0]["ip"], mine[0]["reserved"]) == ("lan-host", address, 0)
    assert 0 < mine[0]["remaining"] <= 12 * 3600  # the LAN pool's lease time
    # Leases that have ended and lines of other kinds are not clients.
    board.exec("sh", "-c", "cat >>/tmp/dhcp.leases", input=(
        "1000 02:00:00:00:00:01 192.168.1.77 ended *\n"
        "duid 00:01:00:01:2a:2b:2c:2d:00:aa:bb:cc:dd:ee\n"
        "0 02:00:00:00:00:02 192.168.1.78 * *\n"), check=True)
    clients = {c["ip"]: c for c in listed(board, "dhcp_clients")}
    assert "192.168.1.77" not in clients
    assert (clients["192.168.1.78"]["name"], clients["192.168.1.78"]["remaining"]) == ("", -1)


def test_reservation_is_stored_served_listed_and_deleted(dhcp_board):
    board = dhcp_board
    login(board)
    reply = call(board, "dhcp_reservation_conf", act="add", **PRINTER)
    assert reply[3:] == [("error", 0)]
    assert staged(board) == ""
    assert {k: uci_get(board, f"dhcp.@host[0].{k}") for k in PRINTER} == PRINTER
    wait_message(board, 812)
    board.wait_action("dnsmasq restart")
    board.wait_for(lambda: served(board, "dhcp-host=02:11:22:33:44:55,192.168.1.50,printer"),
                   what="the reservation in the DHCP server's configuration")
    assert listed(board, "dhcp_reservation_list") == [{"index": 1, **PRINTER}]


# Each is refused with 10002 and changes nothing; the printer's reservation exists.
REFUSED = [
    ("get", {"act": "add", **PRINTER, "mac": "02:11:22:33:44:66", "ip": "192.168.1.51",
             "name": "other"}),
    ("set", {}),
    ("set", {"act": "edit", **PRINTER}),
    ("set", {"act": "add", "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66"}),
    ("set", {"act": "add", "name": "tv", "mac": "02-11-22-33-44-66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66 ", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "my tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "-tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "t" * 64, "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": HOSTILE, "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "", "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.2.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "10.0.0.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.1"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.0"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.255"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1."}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.5;reboot"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:55", "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:55".upper(), "ip": "192.168.1.51"}),
    ("set", {"act": "add", "name": "tv", "mac": "02:11:22:33:44:66", "ip": "192.168.1.50"}),
    ("set", {"act": "add", "name": "PRINTER", "mac": "02:11:22:33:44:66", "ip": "192.168.1.51"}),
    ("set", {"act": "del"}),
    ("set", {"act": "del", "mac": "02:11:22:33:44:66"}),
    ("set", {"act": "del", "mac": "printer"}),
]


def test_reservation_refusals_change_nothing(dhcp_board):
    board = dhcp_board
    login(board)
    if not listed(board, "dhcp_reservation_list"):
        assert api(board, "dhcp_reservation_conf", act="add", **PRINTER)["error"] == 0
    before, sent = hosts_shown(board), messages(board).count(812)
    for function, params in REFUSED:
        assert call(board, "dhcp_reservation_conf", function, **params)[3:] == \
            [("error", 10002)], (function, params)
    assert hosts_shown(board) == before and staged(board) == ""
    assert messages(board).count(812) == sent
    assert_hostile_ran_nothing(board)

    # At most 64 reservations: sections written by another tool count too.
    batch = "".join(f"add dhcp host\nset dhcp.@host[-1].mac=02:00:00:00:01:{i:02x}\n"
                    f"set dhcp.@host[-1].ip=192.168.1.{150 + i}\n" for i in range(63))
    board.exec("uci", "batch", input=batch + "commit dhcp\n", check=True)
    try:
        assert len(listed(board, "dhcp_reservation_list")) == 64
        assert api(board, "dhcp_reservation_conf", act="add", name="tv",
                   mac="02:11:22:33:44:66", ip="192.168.1.51")["error"] == 10002
    finally:
        board.exec("uci", "batch", input="delete dhcp.@host[-1]\n" * 63 + "commit dhcp\n",
                   check=True)
    # Deleted by its MAC in any letter case.
    assert api(board, "dhcp_reservation_conf", act="del", mac=PRINTER["mac"].upper())["error"] == 0
    assert hosts_shown(board) == [] and listed(board, "dhcp_reservation_list") == []
    board.wait_for(lambda: not served(board, "dhcp-host=02:11:22:33:44:55,192.168.1.50,printer"),
                   what="the reservation gone from the DHCP server's configuration")


LAN = {"ip": "192.168.1.1", "mask": "255.255.255.0", "server": "1"}


@pytest.mark.parametrize("pool", [
    {"dhcpStart": "0", "dhcpLimit": "10"},          # the network address
    {"dhcpStart": "200", "dhcpLimit": "56"},        # up to the broadcast address
    {"dhcpStart": "1", "dhcpLimit": "10"},          # the router's own address
    {"dhcpStart": "300", "dhcpLimit": "1"},         # outside the subnet
    {"dhcpStart": "20", "dhcpLimit": "0"},
    {"dhcpStart": "x", "dhcpLimit": "10"},
    {"dhcpStart": "20", "dhcpLimit": ""},
    {"dhcpStart": "10000000", "dhcpLimit": "1"},    # would not read back whole
    {"dhcpLimit": "300"},                           # with the stored start of 100
    {"ip": "192.168.1.150", "dhcpStart": "100", "dhcpLimit": "150"},  # around the new address
    {"mask": "255.255.255.128", "dhcpStart": "100", "dhcpLimit": "150"},
])
def test_lan_pool_refusals_change_nothing(dhcp_board, pool):
    board = dhcp_board
    login(board)
    before, sent = board.exec("uci", "show", "dhcp.lan").stdout, messages(board).count(200)
    assert call(board, "lan_conf", **{**LAN, **pool})[3:] == [("error", 10002)]
    assert board.exec("uci", "show", "dhcp.lan").stdout == before and staged(board) == ""
    assert messages(board).count(200) == sent


def test_lan_pool_is_stored_served_and_follows_the_lan_address(dhcp_board):
    board = dhcp_board
    login(board)
    restarts = board.actions().count("firewall restart")  # the last step of message 200
    assert call(board, "lan_conf", **LAN, dhcpStart="20", dhcpLimit="30")[3:] == \
        [("reboot", 1), ("error", 0)]
    for path, value in (("dhcp.lan.start", "20"), ("dhcp.lan.limit", "30"),
                        ("dhcp.lan.startip", "192.168.1.20"), ("dhcp.lan.endip", "192.168.1.49")):
        assert uci_get(board, path) == value, path
    reply = api(board, "lan_conf", "get")
    assert (reply["sip"], reply["eip"], reply["dhcpStart"], reply["dhcpLimit"]) == \
        ("192.168.1.20", "192.168.1.49", "20", "30")
    wait_message(board, 200)
    board.wait_for(lambda: "dhcp-range=set:lan,192.168.1.20,192.168.1.49,255.255.255.0,12h"
                   in board.read(CONF), what="the new pool served")
    # The network restart took the LAN host's link down: it asked anew and got an
    # address of the new pool.
    board.wait_for(lambda: (a := board.addresses("eth0", host="lan")) and
                   20 <= int(a[0].split("/")[0].split(".")[3]) <= 49, 30,
                   "the LAN host's address in the new pool")
    # One of the two alone keeps the other.
    assert api(board, "lan_conf", **LAN, dhcpLimit="40")["error"] == 0
    assert (uci_get(board, "dhcp.lan.start"), uci_get(board, "dhcp.lan.endip")) == \
        ("20", "192.168.1.59")
    board.wait_for(lambda: board.actions().count("firewall restart") == restarts + 2, 30,
                   "the second change applied")
    assert ",192.168.1.20,192.168.1.59," in board.read(CONF)

    # The pool is counted from the network address: what the page shows follows the
    # LAN address however it changed, never the addresses of the old subnet.
    board.exec("uci", "batch", input="set network.lan.ipaddr=10.8.0.1\n"
               "set network.lan.netmask=255.255.0.0\nset dhcp.lan.start=300\n", check=True)
    try:
        reply = api(board, "lan_conf", "get")
        assert (reply["sip"], reply["eip"]) == ("10.8.1.44", "10.8.1.83")
        board.exec("uci", "set", "network.lan.netmask=255.255.255.0", check=True)
        assert api(board, "lan_conf", "get")["sip"] == " "  # no pool in that subnet
    finally:
        board.exec("uci", "revert", "network", check=True)
        board.exec("uci", "revert", "dhcp", check=True)
