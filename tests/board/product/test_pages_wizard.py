"""The setup wizard of webapid end to end: one request sets operating mode, WAN
connection and the 2.4 GHz access point, commits them and reboots the board."""
import pytest

from pages import (HOSTILE, HOSTILE_31, api, assert_hostile_ran_nothing, call, keys, login,
                   messages, staged, uci_get, wait_message)

STATIC = {"wanmode": "0", "ip": "10.0.0.7", "gw": "10.0.0.1", "mask": "255.255.255.0",
          "dns1": "9.9.9.9", "dns2": "", "ssid": "Wizard", "security": "1",
          "key": "wizard-key"}


def uci_values(board, *paths):
    return {p: uci_get(board, p) for p in paths}


def after_reboot(board):
    wait_message(board, 300)
    board.wait_action("reboot")
    board.wait_boots(2)
    login(board)


def test_read_members_with_and_without_5g(board):
    login(board)
    assert call(board, "wzd_conf", "get") == [
        ("opt", "wzd_conf"), ("fname", "t"), ("function", "get"), ("workmode", 1), ("is5g", 1),
        ("wanmode", 1), ("dns", 0), ("clone", 0), ("ssid", "Router"), ("security", 1),
        ("key", "Router-2g-8642"), ("ssid5g", "Router-5G"), ("security5g", 1),
        ("key5g", "Router-5g-8642"), ("error", 0)]
    board.exec("uci", "set", "wireless.iffaceap_5G.encryption=none", check=True)
    assert keys(call(board, "wzd_conf", "get"))[-3:] == ["ssid5g", "security5g", "error"]
    board.exec("rm", "/sys/class/net/wifi1", check=True)
    assert keys(call(board, "wzd_conf", "get"))[-4:] == ["ssid", "security", "key", "error"]
    board.exec("uci", "set", "network.wan.proto=pptp", check=True)
    assert call(board, "wzd_conf", "get")[3:] == [("workmode", 1), ("is5g", 0), ("wanmode", 4),
                                                  ("error", 10002)]


def test_static_setup_is_committed_and_shown_after_the_reboot(board):
    login(board)
    assert call(board, "wzd_conf", **STATIC, clone="1",
                mac="00:11:22:33:44:55")[3:] == [("reboot", 1), ("error", 0)]
    # Read after the reboot (reads would race it): only committed values survive it.
    after_reboot(board)
    assert uci_values(board, "system.@system[0].workmode", "system.@system[0].isconfig",
                      "network.wan.disabled", "network.wan.proto", "network.wan.ipaddr",
                      "network.wan.netmask", "network.wan.gateway", "network.wan.mtu",
                      "network.wan.dnsmanual", "network.wan.dns", "network.lan.ifname",
                      "dhcp.lan.ignore", "dhcp.lan.enabled", "dhcp.lan.ra",
                      "wireless.@wifi-iface[1].disabled", "wireless.@wifi-iface[1].mode",
                      "wireless.iffacewisp_5G.mode", "wireless.radio0.htmode",
                      "wireless.default_radio0.ssid", "wireless.default_radio0.encryption",
                      "wireless.default_radio0.key", "network.wan.macaddr") == {
        "system.@system[0].workmode": "router", "system.@system[0].isconfig": "1",
        "network.wan.disabled": "0", "network.wan.proto": "static",
        "network.wan.ipaddr": "10.0.0.7", "network.wan.netmask": "255.255.255.0",
        "network.wan.gateway": "10.0.0.1", "network.wan.mtu": "1500",
        "network.wan.dnsmanual": "1", "network.wan.dns": "9.9.9.9",
        "network.lan.ifname": "eth0", "dhcp.lan.ignore": "0", "dhcp.lan.enabled": "1",
        "dhcp.lan.ra": "server", "wireless.@wifi-iface[1].disabled": "1",
        "wireless.@wifi-iface[1].mode": "disabled", "wireless.iffacewisp_5G.mode": "disabled",
        "wireless.radio0.htmode": "HT40", "wireless.default_radio0.ssid": "Wizard",
        "wireless.default_radio0.encryption": "psk2+ccmp",
        "wireless.default_radio0.key": "wizard-key",
        "network.wan.macaddr": None}  # the wizard checks the MAC but does not clone it
    overview = api(board, "main", "get")
    assert (overview["isconfig"], overview["wanmode"], overview["ssid"], overview["security"],
            overview["wifipasswd"]) == (1, 0, "Wizard", 1, "wizard-key")
    assert call(board, "wzd_conf", "get")[3:14] == [
        ("workmode", 1), ("is5g", 1), ("wanmode", 0), ("ip", "10.0.0.7"),
        ("mask", "255.255.255.0"), ("gw", "10.0.0.1"), ("dns1", "9.9.9.9"), ("dns2", ""),
        ("dns", 1), ("clone", 0), ("ssid", "Wizard")]


def test_pppoe_setup_keeps_shell_characters_literal(board):
    login(board)
    assert api(board, "wzd_conf", wanmode="2", user=HOSTILE, passwd=HOSTILE, ssid=HOSTILE_31,
               security="2", key=HOSTILE_31)["reboot"] == 1
    after_reboot(board)
    assert uci_values(board, "network.wan.username", "network.wan.password",
                      "wireless.default_radio0.ssid", "wireless.default_radio0.key",
                      "wireless.default_radio0.encryption", "network.wan.mtu",
                      "network.wan.proto", "network.wan.dnsmanual") == {
        "network.wan.username": HOSTILE, "network.wan.password": HOSTILE,
        "wireless.default_radio0.ssid": HOSTILE_31, "wireless.default_radio0.key": HOSTILE_31,
        "wireless.default_radio0.encryption": "psk-mixed+tkip+ccmp", "network.wan.mtu": "1460",
        "network.wan.proto": "pppoe", "network.wan.dnsmanual": "0"}
    reply = call(board, "wzd_conf", "get")
    assert reply[5:12] == [("wanmode", 2), ("user", HOSTILE), ("passwd", HOSTILE), ("dns", 0),
                           ("clone", 0), ("ssid", HOSTILE_31), ("security", 2)]
    assert dict(reply)["key"] == HOSTILE_31
    assert_hostile_ran_nothing(board)


def test_access_point_setup_with_open_network(board):
    login(board)
    assert api(board, "wzd_conf", wanmode="9", ssid="s" * 31, security="0")["reboot"] == 1
    after_reboot(board)
    assert uci_values(board, "network.wan.disabled", "system.@system[0].workmode",
                      "system.@system[0].isconfig", "dhcp.lan.ignore", "dhcp.lan.ra",
                      "network.lan.ifname", "dhcp.lan.enabled", "wireless.radio0.htmode",
                      "wireless.@wifi-iface[1].disabled", "wireless.default_radio0.ssid",
                      "wireless.default_radio0.encryption", "network.wan.proto",
                      "network.wan.ipaddr") == {
        "network.wan.disabled": "1", "system.@system[0].workmode": "ap",
        "system.@system[0].isconfig": "1", "dhcp.lan.ignore": "1", "dhcp.lan.ra": None,
        "network.lan.ifname": "eth0 eth1", "dhcp.lan.enabled": "0",
        "wireless.radio0.htmode": "HT40", "wireless.@wifi-iface[1].disabled": "1",
        "wireless.default_radio0.ssid": "s" * 31, "wireless.default_radio0.encryption": "none",
        "network.wan.proto": "dhcp", "network.wan.ipaddr": None}  # emptied: deleted


@pytest.mark.parametrize("params", [
    {"wanmode": "1", "ssid": "x"},                               # no security
    {"wanmode": "1", "ssid": "x", "security": "3", "key": "k" * 8},
    {"wanmode": "1", "ssid": "x", "security": "-1"},
    {"wanmode": "1", "ssid": "x", "security": ""},
    {"wanmode": "1", "ssid": "x", "security": "1"},              # no key
    {"wanmode": "1", "ssid": "x", "security": "1", "key": "k" * 7},
    {"wanmode": "1", "ssid": "x", "security": "2", "key": "k" * 32},
    {"wanmode": "1", "ssid": "s" * 32, "security": "0"},
    {"wanmode": "1", "ssid": "", "security": "0"},
    {"wanmode": "9", "security": "0"},                           # no ssid
    {"wanmode": "3", "ssid": "x", "security": "0"},
    {"ssid": "x", "security": "0"},
    {"wanmode": "1", "clone": "1", "mac": "bad", "ssid": "x", "security": "0"},
    {**STATIC, "dns1": None},
    {**STATIC, "ip": "127.0.0.1"},
    {**STATIC, "mask": "255.255.0.255"},
    {**STATIC, "mask": "255.255.255.255"},
    {**STATIC, "ip": "10.0.0.255"},
    {**STATIC, "gw": "10.9.0.1"},
    {**STATIC, "ip": "192.168.1.7", "gw": "192.168.1.1"},
    {"wanmode": "2", "user": "u" * 65, "passwd": "p", "ssid": "x", "security": "0"},
    {"wanmode": "2", "user": "u", "ssid": "x", "security": "0"},
])
def test_rejected_setup_changes_nothing(module_board, params):
    board = module_board
    login(board)
    assert call(board, "wzd_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert uci_get(board, "system.@system[0].isconfig") == "0"
    assert messages(board) == []
