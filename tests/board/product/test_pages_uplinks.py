"""The VPN client and cellular modem pages of webapid end to end: stored
settings, the modem's own report, and the live link the board brings up."""
import re

import pytest

from pages import (HOSTILE, api, assert_hostile_ran_nothing, call, keys, login, messages, nvram,
                   staged, uci_get, wait_message)

LINK = ["status", "myip", "mynetmask", "mygateway", "mydns1", "mydns2", "connecttime"]
DOWN = [("status", 0), ("myip", ""), ("mynetmask", ""), ("mygateway", ""), ("mydns1", ""),
        ("mydns2", ""), ("connecttime", "")]
VPN = {"type": "1", "serverip": "vpn.example.net", "username": "alice", "password": "secret"}
ACTIONS_810 = ["network restart", "dnsmasq stop", "dnsmasq start", "firewall restart"]


def zone(board):
    return uci_get(board, "firewall.@zone[1].network").split()


def test_vpn_settings_stored_and_shown_while_the_tunnel_is_down(board):
    login(board)
    board.ctl("dial", "cvpncli=down\n")  # the server does not answer
    assert call(board, "cvpnclient_conf", "get")[3:] == [
        ("type", 0), ("serverip", " "), ("username", " "), ("password", " "), *DOWN, ("error", 0)]

    assert call(board, "cvpnclient_conf", **VPN)[3:] == [("reboot", 1), ("error", 0)]
    assert staged(board) == ""
    for name, value in (("cvpnclientType", "pptp"), ("cvpnclientServer", "vpn.example.net"),
                        ("cvpnclientUserName", "alice"), ("cvpnclientPassword", "secret")):
        assert nvram(board, name) == value, name
    assert zone(board) == ["wan", "wan6", "Cellu", "cvpncli"]
    wait_message(board, 810)
    for line in ACTIONS_810:
        board.wait_action(line)
    assert call(board, "cvpnclient_conf", "get")[3:] == [
        ("type", 1), ("serverip", "vpn.example.net"), ("username", "alice"),
        ("password", "secret"), *DOWN, ("error", 0)]

    # Off keeps the account; on again as L2TP does not list the network twice.
    assert api(board, "cvpnclient_conf", type="0")["error"] == 0
    assert (nvram(board, "cvpnclientType"), nvram(board, "cvpnclientServer")) == (
        "none", "vpn.example.net")
    assert zone(board) == ["wan", "wan6", "Cellu"]
    reply = api(board, "cvpnclient_conf", "get")
    assert (reply["type"], reply["serverip"], reply["status"]) == (0, "vpn.example.net", 0)
    assert api(board, "cvpnclient_conf", **{**VPN, "type": "2"})["error"] == 0
    assert api(board, "cvpnclient_conf", **{**VPN, "type": "2"})["error"] == 0
    assert nvram(board, "cvpnclientType") == "l2tp"
    assert zone(board) == ["wan", "wan6", "Cellu", "cvpncli"]
    assert messages(board)[:1] == [810]


def restarted(board, type_):
    """Waits until sysctld has restarted the network for message type_."""
    wait_message(board, type_)
    board.wait_action("dnsmasq stop")  # follows the network restart


def test_vpn_tunnel_up_after_the_restart_and_down_without_an_address(board):
    login(board)
    assert api(board, "cvpnclient_conf", **VPN)["error"] == 0
    restarted(board, 810)
    reply = call(board, "cvpnclient_conf", "get")
    assert keys(reply)[7:14] == LINK
    got = dict(reply)
    assert [got[k] for k in LINK[:6]] == [1, "172.16.200.2", "255.255.255.0", "172.16.200.1",
                                          "172.16.200.1", "172.16.200.3"]
    assert re.fullmatch(r"(\d+ min, )?\d+ sec", got["connecttime"])
    board.ctl("iface-cvpncli", "uptime=7322\n")
    assert api(board, "cvpnclient_conf", "get")["connecttime"] == "2 hour, 2 min, 2 sec"

    # The device without an address is not a connection.
    board.exec("ip", "addr", "flush", "dev", "pptp-cvpncli", check=True)
    assert call(board, "cvpnclient_conf", "get")[7:14] == DOWN

    # Off: the restart takes the tunnel away.
    assert api(board, "cvpnclient_conf", type="0")["error"] == 0
    board.wait_for(lambda: not board.exists("/sys/class/net/pptp-cvpncli"), 20, "tunnel gone")
    assert call(board, "cvpnclient_conf", "get")[7:14] == DOWN


def test_vpn_keeps_the_other_networks_of_the_wan_zone(board):
    login(board)
    board.exec("uci", "add_list", "firewall.@zone[1].network=wwan", check=True)
    board.exec("uci", "commit", "firewall", check=True)
    assert api(board, "cvpnclient_conf", **VPN)["error"] == 0
    assert zone(board) == ["wan", "wan6", "Cellu", "wwan", "cvpncli"]
    assert api(board, "cvpnclient_conf", type="0")["error"] == 0
    assert zone(board) == ["wan", "wan6", "Cellu", "wwan"]


def test_vpn_account_with_shell_characters_is_stored_as_given(board):
    login(board)
    assert api(board, "cvpnclient_conf", type="2", serverip="10.9.8.7", username=HOSTILE,
               password=HOSTILE)["error"] == 0
    assert uci_get(board, "network.cvpncli.username") == HOSTILE
    reply = api(board, "cvpnclient_conf", "get")
    assert (reply["username"], reply["password"]) == (HOSTILE, HOSTILE)
    assert_hostile_ran_nothing(board)


@pytest.mark.parametrize("params", [
    {}, {"serverip": "x"},
    {k: v for k, v in VPN.items() if k != "serverip"},
    {k: v for k, v in VPN.items() if k != "username"},
    {k: v for k, v in VPN.items() if k != "password"},
    {**VPN, "type": "3"}, {**VPN, "type": "-1"},
    {**VPN, "serverip": "s" * 32}, {**VPN, "username": "u" * 64}, {**VPN, "password": "p" * 64},
])
def test_vpn_rejections_change_nothing(board, params):
    login(board)
    assert call(board, "cvpnclient_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert nvram(board, "cvpnclientType") == "none"
    assert messages(board) == []


MODEM = ["moduleinfo", "imei", "signal", "sim", "isp"]


def modem_files(board, **files):
    for name, text in files.items():
        if text is None:
            board.exec("rm", "-f", f"/var/usbmodem/{name}", check=True)
        else:
            board.write(f"/var/usbmodem/{name}", text)


def modem_report(board):
    reply = api(board, "g4_conf", "get")
    return tuple(reply[k] for k in MODEM)


def test_cellular_read_of_the_factory_setup(board):
    login(board)
    reply = call(board, "g4_conf", "get")
    assert keys(reply) == ["opt", "fname", "function", "enable", *MODEM, *LINK, "configtype",
                           "username", "password", "apn", "dialnum", "pin", "ndistype", "error"]
    assert reply[3:] == [
        ("enable", 0), ("moduleinfo", 1), ("imei", "867223020518374"), ("signal", 3), ("sim", 1),
        ("isp", "China Unicom"), *DOWN, ("configtype", 0), ("username", "user"),
        ("password", "kwzd"), ("apn", "3gnet"), ("dialnum", "*99#"), ("pin", " "),
        ("ndistype", 0), ("error", 0)]


@pytest.mark.parametrize("quality,level", [
    ("99", 0), ("0", 0), ("1", 1), ("10", 1), ("11", 2), ("20", 2), ("21", 3), ("31", 3),
    ("98", 3), ("", 0), ("-5", 0)])
def test_cellular_signal_levels(module_board, quality, level):
    login(module_board)
    modem_files(module_board, moduleinfo="Quectel EC25", dial3gsignal=quality)
    assert api(module_board, "g4_conf", "get")["signal"] == level


def test_cellular_modem_absent_or_unknown(board):
    login(board)
    modem_files(board, moduleinfo="None\n")
    assert modem_report(board) == (0, "", 0, 0, "")
    # Without a model file the modem counts as present, with what the other files say.
    modem_files(board, moduleinfo=None, imeivalue=None, dial3gsignal="15\n",
                simstatusvalue=None, dial3gprovider="Carrier\n")
    assert modem_report(board) == (1, "", 2, 0, "Carrier")


def test_cellular_manual_then_automatic_then_off(board):
    login(board)
    manual = {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "internet",
              "dialnum": "*99***1#", "username": "bob", "password": HOSTILE, "pin": "1234"}
    assert call(board, "g4_conf", **manual)[3:] == [("reboot", 1), ("error", 0)]
    assert staged(board) == ""
    for name, value in (("dial3gapn", "internet"), ("dial3gnum", "*99***1#"),
                        ("dial3gusername", "bob"),
                        ("dial3gsimpin", "1234"), ("dial3gndistype", "0"),
                        ("dial3gconfigtype", "1"), ("dial3gdisabled", "0"), ("wanDisabled", "1"),
                        ("dial3gproto", "3g"), ("dial3gmtu", "1460")):
        assert nvram(board, name) == value, name
    assert uci_get(board, "network.Cellu.password") == HOSTILE
    wait_message(board, 811)
    for line in ACTIONS_810:
        board.wait_action(line)
    reply = call(board, "g4_conf", "get")
    assert dict(reply)["enable"] == 1
    assert reply[-8:] == [("configtype", 1), ("username", "bob"), ("password", HOSTILE),
                          ("apn", "internet"), ("dialnum", "*99***1#"), ("pin", "1234"),
                          ("ndistype", 0), ("error", 0)]
    log = board.read("/tmp/webmgmt.log")
    assert "go to hanle function11-g4-0" in log and "2function11-g4" not in log

    # Absent account values stay; automatic settings replace them all.
    assert api(board, "g4_conf", **{**manual, "username": None, "password": None,
                                    "pin": None, "apn": "other"})["error"] == 0
    assert (nvram(board, "dial3gusername"), nvram(board, "dial3gsimpin")) == ("bob", "1234")
    assert api(board, "g4_conf", enable="1", configtype="0", ndistype="1",
               apn="ignored")["error"] == 0
    for name, value in (("dial3gapn", "3gnet"), ("dial3gnum", "*99#"), ("dial3gusername", "user"),
                        ("dial3gpassword", "kwzd"), ("dial3gsimpin", ""), ("dial3gndistype", "1"),
                        ("dial3gconfigtype", "0"), ("dial3gproto", "dhcp"), ("dial3gmtu", "1500")):
        # (an emptied value is deleted: no option)
        assert (uci_get(board, nvram_path(name)) or "") == value, name
    assert "go to hanle 2function11-g4-1" in board.read("/tmp/webmgmt.log")

    # Off in router operation brings the wired WAN back and keeps the settings.
    assert api(board, "g4_conf", enable="0")["error"] == 0
    for name, value in (("dial3gproto", "none"), ("dial3gdisabled", "1"), ("wanDisabled", "0"),
                        ("dial3gapn", "3gnet"), ("dial3gndistype", "1")):
        assert nvram(board, name) == value, name
    assert api(board, "g4_conf", "get")["enable"] == 0
    assert_hostile_ran_nothing(board)


def nvram_path(name):
    return {"dial3gapn": "network.Cellu.apn", "dial3gnum": "network.Cellu.dialnumber",
            "dial3gusername": "network.Cellu.username", "dial3gpassword": "network.Cellu.password",
            "dial3gsimpin": "network.Cellu.pincode", "dial3gndistype": "network.Cellu.ndistype",
            "dial3gconfigtype": "network.Cellu.configtype", "dial3gproto": "network.Cellu.proto",
            "dial3gmtu": "network.Cellu.mtu"}[name]


@pytest.mark.parametrize("ndis,model,device", [
    ("0", "Quectel EC25", "3g-Cellu"), ("1", "Quectel EC25", "usb0"),
    ("1", "long U9300C", "eth2")])
def test_cellular_link_up_after_the_restart(board, ndis, model, device):
    login(board)
    modem_files(board, moduleinfo=model + "\n")
    assert api(board, "g4_conf", enable="1", configtype="0", ndistype=ndis)["error"] == 0
    restarted(board, 811)
    assert board.exists(f"/sys/class/net/{device}")
    got = api(board, "g4_conf", "get")
    assert [got[k] for k in LINK[:6]] == [1, "10.64.64.2", "255.255.255.0", "10.64.64.1",
                                          "10.64.64.1", "10.64.64.3"]
    assert got["connecttime"].endswith(" sec")

    # Without a modem the next restart brings nothing up.
    modem_files(board, moduleinfo="None\n")
    board.exec("/etc/init.d/network", "restart", check=True)
    assert call(board, "g4_conf", "get")[9:16] == DOWN


def test_cellular_off_outside_router_operation_leaves_the_wan_off(board):
    login(board)
    board.exec("uci", "set", "system.@system[0].workmode=wisp", check=True)
    board.exec("uci", "set", "network.wan.disabled=1", check=True)
    board.exec("uci", "commit", check=True)
    assert api(board, "g4_conf", enable="0")["error"] == 0
    assert (nvram(board, "wanDisabled"), nvram(board, "dial3gdisabled")) == ("1", "1")


@pytest.mark.parametrize("params", [
    {}, {"enable": "1", "ndistype": "0"}, {"enable": "1", "configtype": "0"},
    {"enable": "1", "configtype": "x", "ndistype": "0"},
    {"enable": "1", "configtype": "1", "ndistype": "0", "dialnum": "*99#"},
    {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "internet"},
    {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "a" * 64, "dialnum": "*99#"},
    {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "a", "dialnum": "9" * 32},
    {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "a", "dialnum": "1",
     "pin": "1" * 32},
    {"enable": "1", "configtype": "1", "ndistype": "0", "apn": "a", "dialnum": "1",
     "password": "p" * 64},
])
def test_cellular_rejections_change_nothing(board, params):
    login(board)
    assert call(board, "g4_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert (nvram(board, "dial3gdisabled"), nvram(board, "wanDisabled")) == ("1", "0")
    assert messages(board) == []


def test_failed_commit_is_refused_without_message(board):
    login(board)
    board.sh("mount --bind /etc/config /etc/config && mount -o remount,ro,bind /etc/config",
             check=True)
    try:
        assert api(board, "cvpnclient_conf", **VPN)["error"] == 10001
        assert api(board, "g4_conf", enable="1", configtype="0", ndistype="0")["error"] == 10001
        assert api(board, "wisp_conf", ssid="Up", channel="36", enc="NONE",
                   extap2g="Mine")["error"] == 10001
    finally:
        board.exec("umount", "/etc/config", check=True)
    assert messages(board) == []
