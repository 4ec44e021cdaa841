"""The dynamic-DNS and time pages of webapid end to end: one DDNS account shared
by the IPv4 and IPv6 pages, the time zone by its table index, and what sysctld
then does with the messages."""
import re

import pytest

from pages import (HOSTILE_FIELD, api, assert_hostile_ran_nothing, call, login, messages, nvram,
                   staged, uci_get, wait_message)


def test_pages_refused_without_login(board):
    for opt, params in (("ddnsv4_conf", {"enable": "0"}), ("ddnsv6_conf", {"enable": "0"}),
                        ("ntp_conf", {"zonevalue": "274"})):
        assert api(board, opt, **params)["error"] == 10007, opt
        assert api(board, opt, "get")["error"] == 10007, opt
    assert staged(board) == "" and messages(board) == []


def test_ddns_account_is_shared_and_kept_when_switched_off(board):
    login(board)
    assert call(board, "ddnsv4_conf", "get")[3:] == [
        ("ddnstype", "ipv4"), ("enable", 0), ("server", "dyndns.org"), ("domain", " "),
        ("user", " "), ("pass", " "), ("interval", 72), ("status", 1), ("error", 0)]

    reply = call(board, "ddnsv6_conf", enable="1", server="no-ip.com", domain="me.example.org",
                 user="me", **{"pass": HOSTILE_FIELD}, interval="24")
    assert reply[3:] == [("reboot", 1), ("error", 0)]
    wait_message(board, 801)
    board.wait_action("ddns restart")
    assert staged(board) == ""
    for option, value in (("enabled", "1"), ("service_name", "no-ip.com"),
                          ("domain", "me.example.org"), ("lookup_host", "me.example.org"),
                          ("username", "me"), ("password", HOSTILE_FIELD),
                          ("force_interval", "24")):
        assert uci_get(board, f"ddns.myddns_ipv4.{option}") == value, option
    account = [("server", "no-ip.com"), ("domain", "me.example.org"), ("user", "me"),
               ("pass", HOSTILE_FIELD), ("interval", 24)]
    assert call(board, "ddnsv4_conf", "get")[3:] == [
        ("ddnstype", "ipv4"), ("enable", 1), *account, ("status", 0), ("error", 0)]

    # Off keeps the account, whatever else the request carries.
    assert api(board, "ddnsv4_conf", enable="0", server="other", user="x")["error"] == 0
    wait_message(board, 800)
    assert call(board, "ddnsv6_conf", "get")[3:] == [
        ("ddnstype", "ipv6"), ("enable", 0), *account, ("status", 1), ("error", 0)]
    # Without `enable` it is off too.
    assert api(board, "ddnsv4_conf")["error"] == 0
    assert nvram(board, "DDNSEnabled") == "0"

    # On again with only a new domain: the other values stay.
    assert api(board, "ddnsv4_conf", enable="1", domain="new.example.org")["error"] == 0
    reply = api(board, "ddnsv4_conf", "get")
    assert (reply["enable"], reply["server"], reply["domain"], reply["user"]) == (
        1, "no-ip.com", "new.example.org", "me")
    assert uci_get(board, "ddns.myddns_ipv4.lookup_host") == "new.example.org"
    assert_hostile_ran_nothing(board)
    assert "myddns_ipv6" in board.read("/etc/config/ddns")  # the IPv6 section is left alone
    assert uci_get(board, "ddns.myddns_ipv6.enabled") == "0"


@pytest.mark.parametrize("params", [
    {"server": "s" * 64}, {"domain": "d" * 128}, {"user": "u" * 64}, {"pass": "p" * 64},
    {"interval": "12345678"},
])
def test_ddns_values_that_would_not_read_back_are_refused(module_board, params):
    board = module_board
    login(board)
    before = messages(board)
    assert api(board, "ddnsv4_conf", enable="1", **params)["error"] == 10002
    assert staged(board) == "" and messages(board) == before
    # The longest values that read back whole are taken. Their message is
    # awaited, so that it is not taken for one of the next case's.
    longest = {k: v[:-1] for k, v in params.items()}
    sent = messages(board).count(801)
    assert api(board, "ddnsv6_conf", enable="1", **longest)["error"] == 0
    board.wait_for(lambda: messages(board).count(801) > sent, 15, "message 801")
    key, value = next(iter(longest.items()))
    shown = api(board, "ddnsv4_conf", "get")[key]
    assert shown == (int(value) if key == "interval" else value)


def test_ntp_zone_by_index_and_server(board):
    login(board)
    reply = call(board, "ntp_conf", "get")
    assert [k for k, _ in reply][3:] == ["currenttime", "zonename", "zonevalue", "ntpen",
                                         "ntpserveren", "ntpserveraddr", "ntpstatus", "error"]
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", dict(reply)["currenttime"])
    reply = dict(reply)
    assert (reply["zonename"], reply["zonevalue"], reply["ntpen"], reply["ntpserveren"],
            reply["ntpstatus"]) == ("Asia/Shanghai", 274, 1, 0, 0)
    # The factory's server list, as the configuration layer reads a list.
    assert reply["ntpserveraddr"].split() == ["0.pool.ntp.org", "1.pool.ntp.org",
                                              "2.pool.ntp.org"]

    santiago = "<-04>4<-03>,M8.2.6/24,M5.2.6/24"
    reply = call(board, "ntp_conf", zonevalue="176", ntpen="1", ntpserveren="1",
                 ntpserveraddr="time.example.org")
    assert reply[3:] == [("reboot", 1), ("error", 0)]
    wait_message(board, 802)
    board.wait_action("sysntpd restart")
    # sysctld writes the zone's TZ string, which the page took from the table.
    assert board.read("/etc/TZ") == santiago + "\n"
    assert (nvram(board, "ZoneName"), nvram(board, "TimeZone")) == ("America/Santiago", santiago)
    reply = api(board, "ntp_conf", "get")
    assert (reply["zonename"], reply["zonevalue"], reply["ntpen"], reply["ntpserveren"],
            reply["ntpserveraddr"]) == ("America/Santiago", 176, 1, 1, "time.example.org")

    # Network time off: the user's server stays stored.
    assert api(board, "ntp_conf", zonevalue="0", ntpen="0", ntpserveraddr="x")["error"] == 0
    reply = api(board, "ntp_conf", "get")
    assert (reply["zonename"], reply["zonevalue"], reply["ntpen"], reply["ntpserveren"],
            reply["ntpserveraddr"]) == ("Africa/Abidjan", 0, 0, 0, "time.example.org")


@pytest.mark.parametrize("params", [
    {"zonevalue": "424"}, {"zonevalue": "-1"}, {"zonevalue": "4294967570"}, {},
    {"zonevalue": "274", "ntpen": "1", "ntpserveraddr": "n" * 128},
])
def test_ntp_rejected_write_changes_nothing(module_board, params):
    board = module_board
    login(board)
    assert call(board, "ntp_conf", **params)[3:] == [("error", 10002)]
    assert staged(board) == ""
    assert 802 not in messages(board)
