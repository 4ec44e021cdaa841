"""The wireless pages of webapid end to end: the 2.4 GHz and 5 GHz access points,
the transmit power level and the guest network."""
import pytest

from pages import (HOSTILE_31, api, assert_hostile_ran_nothing, call, keys, login, messages,
                   nvram, staged, uci_get, wait_message)

AP = {"enable": "1", "ssid": "Home", "channel": "11", "hssid": "1", "bw": "1", "encrypt": "2",
      "band": "11g", "key": "secret-key"}
AP5G = {"enable": "1", "ssid": "Home5", "channel": "149", "hssid": "0", "bw": "0",
        "security": "1", "txpower": "17", "key": "secret-key5"}
GUEST = {"enable": "1", "ssid": "Visitors", "encrypt": "1", "key": "guest-key"}


def mac_of(board, ifname):
    return board.read(f"/sys/class/net/{ifname}/address").strip().upper()


def test_ap_read_write_and_bandwidth_round_trip(board):
    login(board)
    assert call(board, "wifi_ap", "get") == [
        ("opt", "wifi_ap"), ("fname", "t"), ("function", "get"), ("index", 0), ("enable", 1),
        ("ssid", "Router"), ("channel", 6), ("hssid", 0), ("bw", 2), ("txpower", 20),
        ("maxsta", 32), ("security", 1), ("key", "Router-2g-8642"), ("mode", "11ng"),
        ("bssid", mac_of(board, "wlan0")), ("error", 0)]

    assert call(board, "wifi_ap", **AP)[3:] == [("reboot", 1), ("error", 0)]
    assert staged(board) == ""
    wait_message(board, 402)
    for name, value in (("SSID1", "Home"), ("Channel", "11"), ("HideSSID", "1"),
                        ("HT_BW", "HT40"), ("ForceNoscan", "1"), ("BandMode", "11g"),
                        ("AuthMode", "WPAPSKWPA2PSK"), ("EncrypType", "psk-mixed+tkip+ccmp"),
                        ("WPAPSK1", "secret-key"), ("DisabledAp", "0")):
        assert nvram(board, name) == value, name
    assert call(board, "wifi_ap", "get")[3:-2] == [
        ("index", 0), ("enable", 1), ("ssid", "Home"), ("channel", 11), ("hssid", 1), ("bw", 1),
        ("txpower", 20), ("maxsta", 32), ("security", 2), ("key", "secret-key"),
        ("mode", "11g")]

    for bw, ht, noscan in (("0", "HT20", "0"), ("2", "HT40", "0"), ("1", "HT40", "1")):
        assert api(board, "wifi_ap", **{**AP, "bw": bw})["error"] == 0
        assert (nvram(board, "HT_BW"), nvram(board, "ForceNoscan")) == (ht, noscan)
        assert api(board, "wifi_ap", "get")["bw"] == int(bw)

    # WPA2, then open: an open network shows no key and keeps the stored one.
    assert api(board, "wifi_ap", **{**AP, "encrypt": "1"})["error"] == 0
    assert (nvram(board, "AuthMode"), nvram(board, "EncrypType")) == ("WPA2PSK", "psk2+ccmp")
    assert api(board, "wifi_ap", "get")["security"] == 1
    assert api(board, "wifi_ap", **{**AP, "encrypt": "0", "key": None})["error"] == 0
    assert (nvram(board, "AuthMode"), nvram(board, "EncrypType")) == ("OPEN", "none")
    reply = call(board, "wifi_ap", "get")
    assert ("security", 0) in reply and "key" not in keys(reply)
    assert nvram(board, "WPAPSK1") == "secret-key"


def test_ap_switched_off_by_enable_alone(board):
    login(board)
    assert call(board, "wifi_ap", enable="0")[3:] == [("reboot", 1), ("error", 0)]
    assert (nvram(board, "DisabledAp"), nvram(board, "SSID1")) == ("1", "Router")
    assert api(board, "wifi_ap", "get")["enable"] == 0
    wait_message(board, 402)


def test_ap_shows_an_unknown_psk_word_as_mixed_with_its_key(board):
    login(board)
    board.exec("uci", "set", "wireless.default_radio0.encryption=psk+tkip", check=True)
    reply = api(board, "wifi_ap", "get")
    assert (reply["security"], reply["key"]) == (2, "Router-2g-8642")
    board.exec("uci", "set", "wireless.default_radio0.encryption=wep", check=True)
    assert "key" not in api(board, "wifi_ap", "get")


def test_shell_characters_in_ssid_and_key_are_kept_literal(board):
    login(board)
    assert api(board, "wifi_ap", **{**AP, "ssid": HOSTILE_31, "key": HOSTILE_31})["error"] == 0
    assert api(board, "guest_ap", **{**GUEST, "ssid": HOSTILE_31,
                                      "key": HOSTILE_31})["error"] == 0
    for path in ("wireless.@wifi-iface[0].ssid", "wireless.@wifi-iface[0].key",
                 "wireless.@wifi-iface[2].ssid", "wireless.@wifi-iface[2].key"):
        assert uci_get(board, path) == HOSTILE_31, path
    for opt in ("wifi_ap", "guest_ap"):
        reply = api(board, opt, "get")
        assert (reply["ssid"], reply["key"]) == (HOSTILE_31, HOSTILE_31), opt
    assert_hostile_ran_nothing(board)


AP_LIMITS = [
    ({"ssid": "s" * 31}, 0), ({"ssid": "s" * 32}, 10002), ({"ssid": ""}, 10002),
    ({"key": "k" * 7}, 10002), ({"key": "k" * 8}, 0), ({"key": "k" * 31}, 0),
    ({"key": "k" * 32}, 10002), ({"key": None}, 10002),
    ({"encrypt": "3"}, 10002), ({"encrypt": "-1"}, 10002), ({"encrypt": "x"}, 10002),
    ({"encrypt": "0", "key": None}, 0),
    ({"channel": "12345678"}, 10002), ({"band": "b" * 16}, 10002),
    # The radio's fields take only the numbers (and mode words) the page and the
    # radio define: nothing else reaches the radio's configuration.
    ({"channel": "1"}, 0), ({"channel": "14"}, 0), ({"channel": "0"}, 10002),
    ({"channel": "15"}, 10002), ({"channel": "36"}, 10002), ({"channel": "6'"}, 10002),
    ({"channel": "1234567"}, 10002), ({"channel": "six"}, 10002), ({"channel": "6\n"}, 10002),
    ({"hssid": "0"}, 0), ({"hssid": "2"}, 10002), ({"hssid": "1\\"}, 10002),
    ({"bw": "2"}, 0), ({"bw": "3"}, 10002), ({"bw": "x"}, 10002), ({"bw": ""}, 10002),
    ({"band": "11b"}, 0), ({"band": "11a"}, 10002), ({"band": "b" * 15}, 10002),
    ({"band": "11g\""}, 10002),
    ({"ssid": None}, 10002), ({"channel": None}, 10002), ({"hssid": None}, 10002),
    ({"bw": None}, 10002), ({"encrypt": None}, 10002), ({"band": None}, 10002),
    ({"enable": None}, 10002),
]


@pytest.mark.parametrize("change, error", AP_LIMITS)
def test_ap_limits(module_board, change, error):
    board = module_board
    login(board)
    params = {**AP, "ssid": "Limits", **change}
    before = nvram(board, "SSID1")
    assert api(board, "wifi_ap", **params)["error"] == error
    assert staged(board) == ""
    if error:
        assert nvram(board, "SSID1") == before
    else:
        assert api(board, "wifi_ap", "get")["ssid"] == params["ssid"]


UPLINK = {"ssid": "Upstream", "security": "WPA2PSK/AES", "key": "uplink-key",
          "enablebridge": "0", "extap2g": "MyAP", "enc": "WPA2PSK/AES"}


# What the other pages store as a number is a number they define, too.
@pytest.mark.parametrize("opt, params", [
    *[("wisp_conf", {**UPLINK, "channel": c}) for c in ("0", "15", "35", "37", "170", "6'")],
    ("ddnsv4_conf", {"enable": "1", "interval": "24h"}),
    ("ddnsv4_conf", {"enable": "1", "interval": "-1"}),
    ("ntp_conf", {"zonevalue": "176", "ntpen": "1", "ntpserveren": "x"}),
    ("ntp_conf", {"zonevalue": "176", "ntpen": "1", "ntpserveren": "2"}),
    ("g4_conf", {"enable": "1", "configtype": "2", "ndistype": "0"}),
    ("g4_conf", {"enable": "1", "configtype": "0", "ndistype": "7"}),
    ("webrm_conf", {"enable": "1", "port": "0"}),
    ("webrm_conf", {"enable": "1", "port": "65536"}),
    ("webrm_conf", {"enable": "1", "port": "80'"}),
])
def test_numeric_fields_of_other_pages_refuse_other_text(module_board, opt, params):
    login(module_board)
    assert api(module_board, opt, **params)["error"] == 10002
    assert staged(module_board) == ""


def set_5g(board, **params):
    """A 5 GHz write, then the wait until its network restart has finished (the
    restart drops the LAN addresses for a moment, resetting a request then; the
    action plan starts the DHCP server after it)."""
    started = board.actions().count("dnsmasq start")
    reply = api(board, "wifi_ap5g", **params)
    board.wait_for(lambda: board.actions().count("dnsmasq start") > started, 20,
                   "the network restart")
    return reply


def test_ap5g_read_write_and_limits(board):
    login(board)
    assert call(board, "wifi_ap5g", "get") == [
        ("opt", "wifi_ap5g"), ("fname", "t"), ("function", "get"), ("index", 1), ("enable", 1),
        ("ssid", "Router-5G"), ("channel", 36), ("hssid", 0), ("bw", 1), ("txpower", 20),
        ("maxsta", 32), ("security", 1), ("key", "Router-5g-8642"),
        ("bssid", mac_of(board, "wlan1")), ("error", 0)]

    assert call(board, "wifi_ap5g", **AP5G)[3:] == [("reboot", 1), ("error", 0)]
    for name, value in (("SSID15G", "Home5"), ("Channel5G", "149"), ("HideSSID5G", "0"),
                        ("HT_BW5G", "HT40"), ("TxPower5G", "17"),
                        ("EncrypType5G", "psk-mixed+tkip+ccmp"), ("WPAPSK15G", "secret-key5"),
                        ("WifiMode5G", "ap")):
        assert nvram(board, name) == value, name
    wait_message(board, 401)
    board.wait_action("dnsmasq start")  # the network restart has finished
    assert call(board, "wifi_ap5g", "get")[3:-2] == [
        ("index", 1), ("enable", 1), ("ssid", "Home5"), ("channel", 149), ("hssid", 0),
        ("bw", 0), ("txpower", 17), ("maxsta", 32), ("security", 1), ("key", "secret-key5")]
    assert set_5g(board, **{**AP5G, "bw": "1"})["error"] == 0
    assert api(board, "wifi_ap5g", "get")["bw"] == 1

    assert set_5g(board, **{**AP5G, "security": "0", "key": None})["error"] == 0
    assert nvram(board, "EncrypType5G") == "none"
    assert "key" not in api(board, "wifi_ap5g", "get")

    for change in ({"security": "2"}, {"ssid": "s" * 32}, {"key": "k" * 7}, {"key": "k" * 32},
                   {"txpower": None}, {"txpower": "12345678"}, {"bw": None}, {"security": None},
                   {"channel": "38"}, {"channel": "6"}, {"channel": "169"}, {"channel": "36 "},
                   {"txpower": "0"}, {"txpower": "31"}, {"txpower": "17'"}, {"hssid": "2"},
                   {"bw": "2"}):
        assert api(board, "wifi_ap5g", **{**AP5G, **change})["error"] == 10002, change
    assert staged(board) == ""
    assert nvram(board, "EncrypType5G") == "none"

    assert set_5g(board, enable="0")["reboot"] == 1
    assert (nvram(board, "WifiMode5G"), api(board, "wifi_ap5g", "get")["enable"]) == (
        "disabled", 0)


def test_level_sets_transmit_power(board):
    login(board)
    assert call(board, "wifi_level", "get")[3:] == [("index", 0), ("level", 3), ("error", 0)]
    for level, power, shown in (("1", "10", 1), ("2", "15", 2), ("3", "20", 3), ("7", "19", 3),
                                ("x", "19", 3)):
        assert call(board, "wifi_level", level=level)[3:] == [("reboot", 1), ("error", 0)]
        assert nvram(board, "TxPower") == power, level
        assert api(board, "wifi_level", "get")["level"] == shown, level
    assert nvram(board, "isconfig") == "1"
    assert messages(board).count(402) == 5
    assert api(board, "wifi_level")["error"] == 10002


def test_guest_network_on_off_and_limits(board):
    login(board)
    assert call(board, "guest_ap", "get") == [
        ("opt", "guest_ap"), ("fname", "t"), ("function", "get"), ("enable", "0"),
        ("ssid", "Router-Guest"), ("encrypt", 1), ("key", "Guest-2g-5317"), ("error", 0)]

    assert call(board, "guest_ap", **GUEST)[3:] == [("reboot", 1), ("error", 0)]
    for name, value in (("SSID1Guest", "Visitors"), ("AuthModeGuest", "WPA2PSK"),
                        ("EncrypTypeGuest", "psk2+ccmp"), ("WPAPSK1Guest", "guest-key"),
                        ("DisabledGuest", "0"), ("isconfig", "1")):
        assert nvram(board, name) == value, name
    wait_message(board, 402)
    assert call(board, "guest_ap", "get")[3:] == [
        ("enable", "1"), ("ssid", "Visitors"), ("encrypt", 1), ("key", "guest-key"), ("error", 0)]
    assert api(board, "guest_ap", **{**GUEST, "encrypt": "2"})["error"] == 0
    assert api(board, "guest_ap", "get")["encrypt"] == 2
    # Open shows the stored key all the same.
    assert api(board, "guest_ap", **{**GUEST, "encrypt": "0", "key": None})["error"] == 0
    assert (nvram(board, "AuthModeGuest"), nvram(board, "EncrypTypeGuest")) == ("OPEN", "none")
    assert call(board, "guest_ap", "get")[5:7] == [("encrypt", 0), ("key", "guest-key")]

    # Only exactly 1 switches it on: 2 switches it off and needs nothing else.
    assert api(board, "guest_ap", enable="2")["reboot"] == 1
    assert (nvram(board, "DisabledGuest"), nvram(board, "SSID1Guest")) == ("1", "Visitors")

    for change in ({"encrypt": "-1"}, {"encrypt": None}, {"ssid": "s" * 32},
                   {"ssid": ""}, {"key": "k" * 7}, {"key": "k" * 32}, {"key": None},
                   {"enable": None}, {"encrypt": "3", "key": "k" * 7}, {"encrypt": "3", "ssid": ""}):
        assert api(board, "guest_ap", **{**GUEST, **change})["error"] == 10002, change
    assert staged(board) == ""
    assert api(board, "guest_ap", "get")["enable"] == "0"

    # A code of 3 and above switches it on and keeps its SSID and security.
    kept = ("SSID1Guest", "AuthModeGuest", "EncrypTypeGuest", "WPAPSK1Guest")
    for code in ("3", "7"):
        assert api(board, "guest_ap", enable="0")["error"] == 0
        assert api(board, "guest_ap", **{**GUEST, "ssid": "Other", "encrypt": code,
                                          "key": "other-key"})["error"] == 0
        assert [nvram(board, n) for n in ("DisabledGuest", *kept)] == [
            "0", "Visitors", "OPEN", "none", "guest-key"], code
    for key in ("k" * 8, "k" * 31):
        assert api(board, "guest_ap", **{**GUEST, "ssid": "s" * 31, "key": key})["error"] == 0
        assert api(board, "guest_ap", "get")["key"] == key
