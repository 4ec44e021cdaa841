"""The WISP page of webapid end to end: the site survey from the board's scan
output and the Wi-Fi client uplink on 2.4 and 5 GHz."""
import pytest

from pages import (HOSTILE_31, api, assert_hostile_ran_nothing, call, keys, login, messages,
                   nvram, staged, uci_get, wait_message)

ENTRY = ["channel", "dbm", "ssid", "extch", "security", "mode", "bssid", "wps"]
MIXED = "mixed WPA/WPA2 PSK (TKIP, CCMP)"


def cell(bssid, ssid, signal, channel=6, encryption="none", essid_line=None):
    essid = essid_line if essid_line is not None else f'          ESSID: "{ssid}"'
    return (f"Cell 01 - Address: {bssid}\n{essid}\n"
            f"          Mode: Master  Channel: {channel}\n"
            f"          Signal: {signal} dBm  Quality: 40/70\n"
            f"          Encryption: {encryption}\n\n")


def scans(board, *outputs):
    """Successive scans print the outputs in turn."""
    for i, text in enumerate(outputs, 1):
        board.ctl(f"scan-{i}", text)
    board.exec("rm", "-f", "/var/run/iwinfo-scan-turn", check=True)


def survey(board):
    reply = api(board, "ap_list", "get")
    assert reply["error"] == 0
    assert reply["count"] == len(reply["apclientlist"])
    return [dict(e) for e in reply["apclientlist"]]


def test_survey_merges_three_scans_and_orders_by_signal(board):
    login(board)
    scans(board,
          cell("00:00:00:00:00:0A", "Mixed", -70, 11, MIXED)
          + cell("00:00:00:00:00:0B", None, -30, essid_line="          ESSID: unknown")
          + cell("00:00:00:00:00:0C", "Twice", -55)
          + cell("00:00:00:00:00:0C", "Twice", -55)
          + cell("00:00:00:00:00:0D", "Open", -40, 1),
          cell("00:00:00:00:00:0A", "Mixed", -20, 11, MIXED)
          + cell("00:00:00:00:00:0E", "Second", -55, 36, "WPA2 PSK (CCMP)"),
          cell("00:00:00:00:00:0F", "Third", -90, 3, "WPA PSK (TKIP)")
          + cell("00:00:00:00:00:0E", "Second", -10))
    reply = call(board, "ap_list", "get")
    assert keys(reply) == ["opt", "fname", "function", "count", "apclientlist", "error"]
    entries = dict(reply)["apclientlist"]
    assert [keys(e) for e in entries] == [ENTRY] * 6
    entries = [dict(e) for e in entries]
    got = [(e["bssid"][-2:], e["dbm"], e["ssid"], e["security"], e["channel"]) for e in entries]
    # The record without a quoted name is dropped; one seen twice in the first scan
    # is listed twice, ones found only later once, with the signal first seen.
    assert got == [("0D", -40, "Open", "NONE", 1),
                   ("0C", -55, "Twice", "NONE", 6),
                   ("0C", -55, "Twice", "NONE", 6),
                   ("0E", -55, "Second", "WPA2PSK/AES", 36),
                   ("0A", -70, "Mixed", "WPAWPA2PSK/TKIPAES", 11),
                   ("0F", -90, "Third", "WPAPSK/TKIP", 3)]
    assert {(e["extch"], e["mode"], e["wps"]) for e in entries} == {
        ("LOW", "bgn", 0)}
    assert "TTTTT=4" in board.read("/tmp/webmgmt.log")


def test_survey_of_a_single_changing_scan_file(board):
    login(board)
    board.ctl("scan", cell("00:00:00:00:00:01", "One", -50))
    assert [e["ssid"] for e in survey(board)] == ["One"]
    board.ctl("scan", "")
    assert survey(board) == []


def test_survey_refuses_writes_and_visitors(board):
    assert api(board, "ap_list", "get")["error"] == 10007
    login(board)
    assert call(board, "ap_list", "set") == [("opt", "ap_list"), ("fname", "t"),
                                             ("function", "set"), ("error", 10001)]


def test_hostile_name_in_a_scan_is_shown_and_stored_as_text(board):
    login(board)
    name = HOSTILE_31.replace("\n", "")  # a scan line holds no newline
    board.ctl("scan", cell("00:00:00:00:00:66", name, -40, 6, "WPA2 PSK (CCMP)"))
    (entry,) = survey(board)
    assert (entry["ssid"], entry["security"]) == (name, "WPA2PSK/AES")
    # Joining it as the UI does stores the name exactly and runs nothing.
    assert api(board, "wisp_conf", ssid=entry["ssid"], channel=str(entry["channel"]),
               security=entry["security"], key="uplinkkey", enablebridge="0", romanen="1",
               bssid=entry["bssid"])["error"] == 0
    assert uci_get(board, "wireless.default_wisp_radio0.ssid") == name
    assert uci_get(board, "wireless.default_radio0.ssid") == name
    assert_hostile_ran_nothing(board)


UPLINK_2G = {"ssid": "Upstream", "channel": "11", "security": "WPA2PSK/AES", "key": "uplink-key",
             "enablebridge": "0", "extap2g": "MyAP", "bssid": "x", "enable": "1", "extap5g": "x"}


def test_wisp_2g_routed_uplink(board):
    login(board)
    assert call(board, "wisp_conf", **UPLINK_2G)[3:] == [("reboot", 1), ("error", 0)]
    assert staged(board) == ""
    for path, value in (("network.wan.disabled", "1"), ("wireless.@wifi-iface[1].disabled", "0"),
                        ("system.@system[0].isconfig", "1"), ("system.@system[0].workmode", "wisp"),
                        ("dhcp.lan.ignore", "0"), ("dhcp.lan.enabled", "1"), ("dhcp.lan.ra", "server"),
                        ("wireless.default_wisp_radio0.network", "wwan"),
                        ("wireless.default_wisp_radio0.wds", "0"), ("wireless.radio0.htmode", "HT40"),
                        ("wireless.radio0.channel", "11"),
                        ("wireless.default_wisp_radio0.ssid", "Upstream"),
                        ("wireless.default_wisp_radio0.encryption", "psk2"),
                        ("wireless.default_wisp_radio0.key", "uplink-key"),
                        ("wireless.default_radio0.encryption", "psk2"),
                        ("wireless.default_radio0.key", "uplink-key"),
                        ("wireless.default_radio0.ssid", "MyAP"),
                        ("network.wwan", "interface"), ("network.wwan.proto", "dhcp")):
        assert uci_get(board, path) == value, path
    for name, value in (("ApcliMode", "sta"), ("ApcliMode5G", "disabled"),
                        ("wispifname", "mywisp1")):
        assert nvram(board, name) == value, name
    wait_message(board, 401)
    for line in ("network restart", "dnsmasq stop", "dnsmasq start"):
        board.wait_action(line)
    assert messages(board) == [401]

    assert call(board, "wisp_conf", "get")[3:] == [
        ("enable", 1), ("ssid", "Upstream"), ("status", 0), ("2gmode", "sta"),
        ("5gmode", "disabled"), ("error", 0)]
    # An associated client counts as up while it has no address yet.
    board.ctl("stations-mywisp1", "aa:bb:cc:dd:ee:ff 1 11 65M 72M -45 -50 -40 5 0 0 ESs 0 b 0 WME\n")
    assert api(board, "wisp_conf", "get")["status"] == 1


@pytest.mark.parametrize("security,encryption", [
    ("OPEN", "none"), ("NONE", "none"), ("WPAPSK/TKIP", "psk"), ("WPAWPA2PSK/TKIPAES", "psk")])
def test_wisp_2g_bridged_uplink_security(board, security, encryption):
    login(board)
    board.exec("uci", "set", "dhcp.lan.ra=server", check=True)
    board.exec("uci", "commit", "dhcp", check=True)
    key = None if encryption == "none" else "uplink-key"
    assert api(board, "wisp_conf", **{**UPLINK_2G, "security": security, "key": key,
                                      "enablebridge": "1", "romanen": "1"})["error"] == 0
    for path, value in (("dhcp.lan.ignore", "1"), ("dhcp.lan.enabled", "0"), ("dhcp.lan.ra", None),
                        ("wireless.default_wisp_radio0.network", "lan"),
                        ("wireless.default_wisp_radio0.wds", "1"),
                        ("wireless.default_wisp_radio0.encryption", encryption),
                        ("wireless.default_radio0.encryption", encryption),
                        ("wireless.default_radio0.ssid", "Upstream")):
        assert uci_get(board, path) == value, path
    if encryption == "none":  # an open uplink keeps the stored keys
        assert uci_get(board, "wireless.default_radio0.key") == "Router-2g-8642"


def test_wisp_5g_uplink_through_nvram_names(board):
    login(board)
    before = board.read("/etc/config/wireless")
    params = {"ssid": "Upstream5", "channel": "36", "enc": "WPAPSK/TKIP", "key": "uplink-key5",
              "extap2g": "MyAP", "romanen": "0"}
    assert call(board, "wisp_conf", **params)[3:] == [("reboot", 1), ("error", 0)]
    for name, value in (("wanDisabled", "1"), ("ApcliMode5G", "sta"), ("ApcliMode", "disabled"),
                        ("DisabledSta", "1"), ("wispifname", "mytt2"), ("wispprotocol", "dhcp"),
                        ("ApcliSSID15G", "Upstream5"), ("Channel5G", "36"),
                        ("ApcliEncrypType5G", "psk"), ("ApcliWPAPSK15G", "uplink-key5"),
                        ("workMode", "wisp")):
        assert nvram(board, name) == value, name
    # The 2.4 GHz uplink settings are left alone; the own access point is renamed.
    for path in ("wireless.radio0.channel", "wireless.radio0.htmode",
                 "wireless.default_wisp_radio0.ssid", "wireless.default_radio0.encryption"):
        assert uci_get(board, path) == before_value(before, path), path
    assert uci_get(board, "wireless.default_radio0.ssid") == "MyAP"
    wait_message(board, 401)
    for line in ("network restart", "dnsmasq stop", "dnsmasq start"):
        board.wait_action(line)
    assert call(board, "wisp_conf", "get")[3:] == [
        ("enable", 1), ("ssid", "Upstream5"), ("status", 0), ("2gmode", "disabled"),
        ("5gmode", "sta"), ("error", 0)]

    for enc, word in (("NONE", "none"), ("WPA2PSK/AES", "psk2"), ("OPEN/NONE", "psk2")):
        key = None if word == "none" else "uplink-key5"
        assert api(board, "wisp_conf", **{**params, "enc": enc, "key": key})["error"] == 0
        assert nvram(board, "ApcliEncrypType5G") == word, enc


def before_value(config, path):
    """An option's value in the factory wireless file (named sections only)."""
    _, section, option = path.split(".")
    current = None
    for line in config.splitlines():
        words = line.split()
        if words[:1] == ["config"]:
            current = words[2].strip("'") if len(words) > 2 else None
        elif words[:2] == ["option", option] and current == section:
            return line.split(None, 2)[2].strip("'") or None  # '' is no option
    return None


@pytest.mark.parametrize("params", [
    {k: v for k, v in UPLINK_2G.items() if k != "channel"},
    {k: v for k, v in UPLINK_2G.items() if k != "enablebridge"},
    {k: v for k, v in UPLINK_2G.items() if k != "security"},
    {**UPLINK_2G, "channel": "six"},
    {**UPLINK_2G, "key": "short"},
    {**UPLINK_2G, "key": "k" * 64},
    {**UPLINK_2G, "ssid": ""},
    {**UPLINK_2G, "ssid": "s" * 128},
    {k: v for k, v in UPLINK_2G.items() if k != "extap2g"},
    {**UPLINK_2G, "extap2g": "a" * 32},
    {**UPLINK_2G, "romanen": "1", "ssid": "u" * 32},
    {"ssid": "Upstream5", "channel": "36", "extap2g": "MyAP", "key": "uplink-key5"},
    {"ssid": "Upstream5", "channel": "36", "extap2g": "MyAP", "enc": "WPA2PSK"},
])
def test_wisp_rejections_change_nothing(board, params):
    login(board)
    config = {p: board.read(f"/etc/config/{p}") for p in ("wireless", "network", "system", "dhcp")}
    assert call(board, "wisp_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert {p: board.read(f"/etc/config/{p}") for p in config} == config
    assert messages(board) == []
