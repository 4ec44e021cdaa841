"""The WAN and LAN pages of webapid end to end: what they show, what a write
stores (nvram names, UCI, the message to sysctld) and what they refuse."""
import collections
import ipaddress
import os
import re

import pytest
from simboard import layout

from pages import (HOSTILE, api, assert_hostile_ran_nothing, call, keys, login, messages,
                   nvram, staged, traced, uci_get, wait_message)

ENVELOPE = ["opt", "fname", "function"]
STATIC = {"wanmode": "0", "ip": "10.0.0.5", "gw": "10.0.0.1", "mask": "255.255.255.0",
          "dns1": "8.8.8.8", "dns2": "8.8.4.4"}


def mac_of(board, ifname):
    return board.read(f"/sys/class/net/{ifname}/address").strip().upper()


def test_page_writes_refused_without_login(board):
    writes = [("wan_conf", STATIC), ("lan_conf", {"ip": "192.168.5.1", "mask": "255.255.0.0",
                                                   "server": "0"}),
              ("wifi_ap", {"enable": "0"}), ("wifi_ap5g", {"enable": "0"}),
              ("wifi_level", {"level": "1"}), ("guest_ap", {"enable": "0"}),
              ("wzd_conf", {"wanmode": "1", "ssid": "x", "security": "0"})]
    for opt, params in writes:
        assert call(board, opt, **params) == [("opt", opt), ("fname", "t"), ("function", "set"),
                                              ("error", 10007)], opt
        assert api(board, opt, "get")["error"] == 10007, opt
    assert staged(board) == ""
    assert nvram(board, "wanMode") == "dhcp" and nvram(board, "lanIpAddr") == "192.168.1.1"
    assert nvram(board, "DisabledAp") == "0" and nvram(board, "TxPower") == "20"
    assert messages(board) == []


def test_wan_static_write_reads_each_package_once_and_writes_what_it_changed(board):
    login(board)
    pid = board.exec("pidof", "webapid").stdout.split()[0]
    before = {p: board.read(f"/etc/config/{p}") for p in ("network", "dhcp", "wireless", "system")}
    reply = []
    trace = traced(board, pid, "openat,rename,execve",
                   lambda: reply.extend(call(board, "wan_conf", **STATIC)))
    assert reply[-1] == ("error", 0)
    reads = collections.Counter(re.findall(r'openat\([^"]*"/etc/config/([\w-]+)", O_RDONLY', trace))
    written = re.findall(r'rename\([^)]*"/etc/config/([\w-]+)"\) = 0', trace)
    assert "execve" not in trace  # no uci command either
    # The platform's store cannot tell its own saves from another writer's, so
    # there each write reads its package again (NEX_UCI: the board runs it).
    assert reads and (os.environ.get("NEX_UCI") or max(reads.values()) == 1), reads
    changed = {p for p, text in before.items() if board.read(f"/etc/config/{p}") != text}
    # Each package the page staged is written once; no other package is.
    assert len(written) == len(set(written)) and changed <= set(written) <= set(before), written
    assert "network" in changed
    assert staged(board) == ""


def test_wan_read_of_the_factory_dhcp_setup(board):
    login(board)
    reply = call(board, "wan_conf", "get")
    assert reply == [("opt", "wan_conf"), ("fname", "t"), ("function", "get"), ("workmode", 1),
                     ("wanmode", 1), ("dns", 0), ("clone", 0), ("mtu", "1500"),
                     ("hwwanmac", mac_of(board, "eth1")), ("cellularEn", 0), ("wanDis", 0),
                     ("error", 0)]
    for stored, shown in (("0", 1), ("", 1), ("1", 0)):
        board.exec("uci", "set", f"network.Cellu.disabled={stored}", check=True)
        assert api(board, "wan_conf", "get")["cellularEn"] == shown, stored


def test_wan_static_with_clone_is_stored_and_read_back(board):
    login(board)
    reply = call(board, "wan_conf", **STATIC, mtu="1400", clone="1", mac="00:1a:2B:3c:4D:5e")
    assert reply == [("opt", "wan_conf"), ("fname", "t"), ("function", "set"), ("error", 0)]
    assert staged(board) == ""
    wait_message(board, 103)
    board.wait_action("network restart")
    for name, value in (("workMode", "router"), ("wanMode", "static"), ("wanIpAddr", "10.0.0.5"),
                        ("wanNetMask", "255.255.255.0"), ("wanGateWay", "10.0.0.1"),
                        ("wanDns", "8.8.8.8 8.8.4.4"), ("wanDnsManual", "1"), ("wanMTU", "1400"),
                        ("wanDisabled", "0"), ("lanDhcpdEnabled", "1"), ("ucidhcpignore", "0"),
                        ("ucidhcplanra", "server"), ("wanMacCloneEnabled", "1"),
                        ("DisabledSta", "1"), ("ApcliMode", "disabled"),
                        ("ApcliMode5G", "disabled")):
        assert nvram(board, name) == value, name
    # The LAN bridge keeps the LAN port only: the WAN port stays routed.
    assert uci_get(board, "network.lan.ifname") == "eth0"
    assert uci_get(board, "network.wan.macaddr") == "00:1a:2B:3c:4D:5e"
    assert call(board, "wan_conf", "get")[3:] == [
        ("workmode", 1), ("wanmode", 0), ("ip", "10.0.0.5"), ("mask", "255.255.255.0"),
        ("gw", "10.0.0.1"), ("dns", 1), ("dns1", "8.8.8.8"), ("dns2", "8.8.4.4"), ("clone", 1),
        ("mac", "00:1a:2B:3c:4D:5e"), ("mtu", "1400"), ("hwwanmac", mac_of(board, "eth1")),
        ("cellularEn", 0), ("wanDis", 0), ("error", 0)]
    # A LAN subnet over the configured static WAN subnet is refused before any write.
    for ip, mask in (("10.0.0.9", "255.255.255.0"), ("10.0.7.1", "255.255.0.0")):
        assert api(board, "lan_conf", ip=ip, mask=mask, server="1")["error"] == 10002, ip
    assert (nvram(board, "lanIpAddr"), nvram(board, "lanNetMask")) == ("192.168.1.1",
                                                                       "255.255.255.0")
    assert staged(board) == ""

    # Cloning off removes the address; DHCP without manual DNS keeps the stored pair.
    assert api(board, "wan_conf", wanmode="1")["error"] == 0
    assert uci_get(board, "network.wan.macaddr") is None
    assert (nvram(board, "wanMacCloneEnabled"), nvram(board, "wanDnsManual")) == ("0", "0")
    assert (nvram(board, "wanMTU"), nvram(board, "wanDns")) == ("1500", "8.8.8.8 8.8.4.4")
    assert keys(call(board, "wan_conf", "get"))[3:] == [
        "workmode", "wanmode", "dns", "clone", "mtu", "hwwanmac", "cellularEn", "wanDis", "error"]


def test_wan_dhcp_with_empty_manual_dns_keeps_the_stored_pair(board):
    login(board)
    board.exec("uci", "set", "network.wan.dns=1.1.1.1 9.9.9.9", check=True)
    assert api(board, "wan_conf", wanmode="1", dns="1", dns1="", dns2="")["error"] == 0
    assert (nvram(board, "wanDnsManual"), nvram(board, "wanDns")) == ("1", "1.1.1.1 9.9.9.9")
    reply = api(board, "wan_conf", "get")
    assert (reply["dns"], reply["dns1"], reply["dns2"]) == (1, "1.1.1.1", "9.9.9.9")


def test_wan_pppoe_account_of_64_characters_and_shell_characters(board):
    login(board)
    user = "u" * 64
    assert api(board, "wan_conf", wanmode="2", user=user, passwd=HOSTILE)["error"] == 0
    assert (nvram(board, "wanMode"), nvram(board, "wanMTU")) == ("pppoe", "1480")
    assert uci_get(board, "network.wan.username") == user
    assert uci_get(board, "network.wan.password") == HOSTILE
    reply = call(board, "wan_conf", "get")
    assert reply[3:7] == [("workmode", 1), ("wanmode", 2), ("user", user), ("passwd", HOSTILE)]

    assert api(board, "wan_conf", wanmode="2", user=HOSTILE, passwd="p" * 64,
               mtu="1492")["error"] == 0
    assert uci_get(board, "network.wan.username") == HOSTILE
    assert (api(board, "wan_conf", "get")["user"], nvram(board, "wanMTU")) == (HOSTILE, "1492")
    assert_hostile_ran_nothing(board)


def test_wan_access_point_operation_bridges_both_ports(board):
    login(board)
    assert api(board, "wan_conf", wanmode="9", mtu="nonsense")["error"] == 0
    for name, value in (("workMode", "ap"), ("wanDisabled", "1"), ("ucidhcpignore", "1"),
                        ("lanDhcpdEnabled", "0"), ("wanMode", "dhcp"), ("DisabledSta", "1"),
                        ("ApcliMode", "disabled"), ("ApcliMode5G", "disabled")):
        assert nvram(board, name) == value, name
    assert uci_get(board, "network.lan.ifname") == "eth0 eth1"
    assert uci_get(board, "dhcp.lan.ra") is None
    reply = api(board, "wan_conf", "get")
    assert (reply["workmode"], reply["wanmode"], reply["wanDis"]) == (0, 1, 1)
    wait_message(board, 103)


@pytest.mark.parametrize("params", [
    {},
    {"wanmode": "3"}, {"wanmode": "4"}, {"wanmode": "5"}, {"wanmode": "8"},
    {"wanmode": "4294967296"},                                  # never wraps to 0
    {"wanmode": "9", "clone": "1", "mac": "00:11:22:33:44"},    # checked though unused
    {"wanmode": "9", "clone": "1"},
    {"wanmode": "1", "clone": "1", "mac": "00-11-22-33-44-55"},
    {**STATIC, "dns1": None},                                   # static needs dns1 present
    {**STATIC, "dns2": None},
    {**STATIC, "dns2": "8.8.4"},
    {**STATIC, "ip": None}, {**STATIC, "gw": None}, {**STATIC, "mask": None},
    {**STATIC, "ip": "0.0.0.0"}, {**STATIC, "ip": "127.0.0.1"}, {**STATIC, "ip": "224.0.0.9"},
    {**STATIC, "ip": "255.255.255.255"}, {**STATIC, "ip": "10.0.0."},
    {**STATIC, "gw": "127.1.1.1"}, {**STATIC, "mask": "255.0.255.0"},
    {**STATIC, "mask": "0.0.0.0"},
    {**STATIC, "mask": "255.255.255.254"}, {**STATIC, "mask": "255.255.255.255"},
    {**STATIC, "ip": "10.0.0.0"}, {**STATIC, "ip": "10.0.0.255"},      # network, broadcast
    {**STATIC, "gw": "10.0.1.1"}, {**STATIC, "gw": "10.0.0.5"},        # outside, the address
    {**STATIC, "ip": "192.168.1.5", "gw": "192.168.1.254"},            # over the LAN subnet
    {**STATIC, "ip": "192.168.5.5", "gw": "192.168.0.1", "mask": "255.255.0.0"},
    {"wanmode": "1", "mtu": "575"}, {"wanmode": "1", "mtu": "1501"},
    {"wanmode": "1", "mtu": "15000000"}, {"wanmode": "2", "user": "u", "passwd": "p", "mtu": "x"},
    {"wanmode": "1", "dns": "1", "dns1": "8.8.8.8"},            # manual DNS needs both
    {"wanmode": "1", "dns": "1", "dns1": "8.8.8.888", "dns2": ""},
    {"wanmode": "2", "user": "u" * 65, "passwd": "p"},
    {"wanmode": "2", "user": "u", "passwd": "p" * 65},
    {"wanmode": "2", "user": "", "passwd": "p"},
    {"wanmode": "2", "user": "u"},
])
def test_wan_rejected_write_stages_nothing(module_board, params):
    board = module_board
    login(board)
    assert call(board, "wan_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert messages(board) == []


def test_wan_read_of_an_unsupported_type_stops_after_the_modes(board):
    login(board)
    for word, code in (("3g", 3), ("pptp", 4), ("l2tp", 5)):
        board.exec("uci", "set", f"network.wan.proto={word}", check=True)
        assert call(board, "wan_conf", "get")[3:] == [("workmode", 1), ("wanmode", code),
                                                      ("error", 10002)]


def test_wan_failed_commit_is_refused_without_message(board):
    login(board)
    board.sh("mount --bind /etc/config /etc/config && mount -o remount,ro,bind /etc/config",
             check=True)
    try:
        assert api(board, "wan_conf", **STATIC)["error"] == 10001
        # A value that changes: a write of what is already stored stages nothing.
        assert api(board, "lan_conf", ip="192.168.5.1", mask="255.255.255.0",
                   server="1")["error"] == 10001
    finally:
        board.exec("umount", "/etc/config", check=True)
    assert messages(board) == []


# --- LAN ---------------------------------------------------------------------------


def test_lan_read_with_and_without_dhcp_server(board):
    login(board)
    reply = call(board, "lan_conf", "get")
    assert reply == [("opt", "lan_conf"), ("fname", "t"), ("function", "get"),
                     ("ip", "192.168.1.1"), ("mask", "255.255.255.0"), ("server", 1),
                     ("sip", "192.168.1.100"), ("eip", "192.168.1.249"), ("dhcpdmask", " "),
                     ("dhcpdgw", " "), ("dhcpddns1", " "), ("dhcpddns2", " "),
                     ("dhcpStart", "100"), ("dhcpLimit", "150"),
                     ("hwlanmac", mac_of(board, "br-lan")), ("error", 0)]
    board.exec("uci", "set", "dhcp.lan.enabled=0", check=True)
    assert keys(call(board, "lan_conf", "get"))[3:] == ["ip", "mask", "server", "hwlanmac",
                                                        "error"]


def test_lan_write_moves_address_and_switches_dhcp_server(board):
    login(board)
    reply = call(board, "lan_conf", ip="192.168.5.1", mask="255.255.0.0", server="abc")
    assert reply[3:] == [("reboot", 1), ("error", 0)]
    assert staged(board) == ""
    for name, value in (("lanIpAddr", "192.168.5.1"), ("WEBRMLocalip", "192.168.5.1"),
                        ("lanNetMask", "255.255.0.0"), ("lanDhcpdEnabled", "0"),
                        ("ucidhcpignore", "1")):
        assert nvram(board, name) == value, name
    assert uci_get(board, "dhcp.lan.ra") is None
    wait_message(board, 200)
    board.wait_action("network restart")
    # The action is logged before the network is applied. Once the LAN has
    # moved, the browser has an address in the new subnet and logs in again.
    browser = layout.browser_addr(ipaddress.ip_interface("192.168.5.1/16"))
    board.wait_for(lambda: f" {browser}/" in board.exec("ip", "-4", "addr", "show", "br-lan").stdout,
                   what="the LAN moved")
    login(board)
    assert api(board, "lan_conf", "get")["server"] == 0

    assert api(board, "lan_conf", ip="192.168.1.1", mask="255.255.255.0",
               server="1")["reboot"] == 1
    assert (nvram(board, "lanDhcpdEnabled"), nvram(board, "ucidhcpignore"),
            nvram(board, "ucidhcplanra")) == ("1", "0", "server")


@pytest.mark.parametrize("params", [
    {"mask": "255.255.255.0", "server": "1"},
    {"ip": "192.168.5.1", "server": "1"},
    {"ip": "192.168.5.1", "mask": "255.255.255.0"},
    {"ip": "192.168.5.1", "mask": "255.255.0.255", "server": "1"},
    {"ip": "192.168.5.1", "mask": "0.0.0.0", "server": "1"},
    {"ip": "192.168.5.1", "mask": "255.255.255.", "server": "1"},
    {"ip": "192.168.5.", "mask": "255.255.255.0", "server": "1"},
    {"ip": "0.0.0.0", "mask": "255.255.255.0", "server": "1"},
    {"ip": "127.0.0.1", "mask": "255.255.255.0", "server": "1"},
    {"ip": "239.1.1.1", "mask": "255.255.255.0", "server": "1"},
    {"ip": "255.255.255.255", "mask": "255.255.255.0", "server": "1"},
    {"ip": "192.168.5.1; reboot", "mask": "255.255.255.0", "server": "1"},
    {"ip": "192.168.5.1", "mask": "255.255.255.254", "server": "1"},   # no room for devices
    {"ip": "192.168.5.1", "mask": "255.255.255.255", "server": "1"},
    {"ip": "192.168.5.0", "mask": "255.255.255.0", "server": "1"},     # network address
    {"ip": "192.168.5.255", "mask": "255.255.255.0", "server": "1"},   # broadcast address
    {"ip": "192.168.5.3", "mask": "255.255.255.252", "server": "1"},
])
def test_lan_rejected_write_changes_nothing(module_board, params):
    board = module_board
    login(board)
    assert call(board, "lan_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert nvram(board, "lanIpAddr") == "192.168.1.1"
    assert messages(board) == []


def test_reads_cut_values_to_their_buffers(board):
    login(board)
    long = "0123456789" * 8
    for path in ("network.wan.mtu", "network.wan.username", "network.wan.password",
                 "network.lan.ipaddr", "dhcp.lan.start", "wireless.@wifi-iface[0].ssid",
                 "wireless.radio0.hwmode", "wireless.@wifi-iface[2].key"):
        board.exec("uci", "set", f"{path}={long}", check=True)
    board.exec("uci", "set", "network.wan.proto=pppoe", check=True)
    wan = api(board, "wan_conf", "get")
    assert (wan["mtu"], wan["user"], wan["passwd"]) == (long[:7], long[:64], long[:64])
    lan = api(board, "lan_conf", "get")
    assert (lan["ip"], lan["dhcpStart"]) == (long[:31], long[:7])
    ap = api(board, "wifi_ap", "get")
    assert (ap["ssid"], ap["mode"]) == (long[:63], long[:15])
    assert api(board, "guest_ap", "get")["key"] == long[:63]
