"""System settings handlers of webapid end to end: the answer comes at once and
sysctld then carries the action out in the board."""
import urllib.parse

import pytest


def api(board, opt, function="set", **params):
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params},
                                   quote_via=urllib.parse.quote)
    r = board.http("GET", "/?" + query)
    assert r.status == 200
    return r.json()


def login(board):
    assert api(board, "login", name="admin", password="Wt4pz")["error"] == 0


def nvram(board, name):
    return board.exec("nvtool", "get", name, check=True).stdout.strip().splitlines()[-1]


def test_handlers_refuse_without_login(board):
    for opt, function, params in (("setting", "set", {"action": "reboot"}),
                                  ("local_firmup", "set", {}),
                                  ("time_conf", "set", {"time": "2026-01-01"}),
                                  ("workmode", "set", {"workmode": "0"}),
                                  ("lang", "set", {"lang": "1"}),
                                  ("upload_status", "get", {})):
        reply = api(board, opt, function, **params)
        assert reply["error"] == 10007, opt
    # Reading the language is open to the login page.
    assert api(board, "lang", "get") == {"opt": "lang", "fname": "t", "function": "get",
                                         "lang": 0, "error": 0}
    assert not [a for a in board.actions() if "reboot" in a or "date" in a or "fwverify" in a]


def test_reboot_is_answered_then_carried_out(board):
    login(board)
    for params, error in (({}, 10001), ({"action": "Reboot"}, 10002),
                          ({"action": "reboo"}, 10002)):
        assert api(board, "setting", **params)["error"] == error, params
    assert api(board, "setting", "get", action="reboot")["error"] == 10002
    assert "reboot" not in board.actions()

    reply = api(board, "setting", action="rebootnow")  # six characters decide
    assert reply == {"opt": "setting", "fname": "t", "function": "set", "error": 0}
    board.wait_action("reboot")
    board.wait_boots(2)
    assert api(board, "mininfo", "get")["error"] == 0


def test_default_restores_factory_configuration(board):
    login(board)
    board.exec("uci", "set", "system.@system[0].hostname=changed", check=True)
    board.exec("uci", "commit", "system", check=True)
    assert api(board, "setting", action="defaults")["error"] == 0
    board.wait_action("firstboot -y")
    board.wait_action("mtd -r erase rootfs_data")
    board.wait_boots(2)
    assert board.read("/etc/config/system") == board.read("/sim/skel/etc/config/system")


def test_firmware_upload_check_and_upgrade(board):
    login(board)
    assert api(board, "up_ready", "get") == {"opt": "up_ready", "fname": "t", "function": "get",
                                              "error": 0}
    assert api(board, "upload_status", "get")["status"] == 0
    board.exec("fwimage", "make", "/tmp/tmpFW", check=True)
    assert api(board, "upload_status", "get")["status"] == 1
    assert "status" not in api(board, "upload_status", "set")
    assert api(board, "upload_status", "set")["error"] == 10002
    assert api(board, "local_firmup", "get")["error"] == 10002

    board.ctl("fwverify", "17\n")
    reply = api(board, "local_firmup")
    assert (reply["errornum"], reply["error"]) == (17, 10011)
    assert board.exists("/tmp/tmpFW")

    board.ctl("fwverify", "0\n")
    assert api(board, "local_firmup")["error"] == 0
    board.wait_action("sysupgrade /tmp/tmpFW")
    assert board.actions().count("fwverify /tmp/tmpFW") == 2
    board.wait_boots(2)


def test_firmware_upgrade_refuses_a_missing_short_or_corrupted_image(board):
    login(board)
    for make, code in (("rm -f /tmp/tmpFW", 1),
                       ("fwimage make /tmp/tmpFW && head -c 100 /tmp/tmpFW >/tmp/x"
                        " && mv /tmp/x /tmp/tmpFW", 2),
                       ("fwimage make /tmp/tmpFW && echo >>/tmp/tmpFW", 4)):
        board.sh(make)
        reply = api(board, "local_firmup")
        assert (reply.get("errornum"), reply["error"]) == (code, 10011), (make, reply)
    # A checker that leaves no number (it died before writing its code, as its
    # own program can under load) refuses the image: it used to read as 0,
    # "accepted", with no "errornum" and the upgrade started.
    board.sh("fwimage make /tmp/tmpFW")
    for result in ("\n", "x\n"):
        board.ctl("fwverify", result)
        reply = api(board, "local_firmup")
        assert (reply.get("errornum"), reply["error"]) == (99, 10011), (result, reply)
    assert api(board, "mininfo", "get")["error"] == 0  # the daemons still run
    assert not [a for a in board.actions() if a.startswith(("sysupgrade", "reboot"))]
    assert board.boots() == 1


def test_workmode_and_lang_store_and_ask_for_reboot(board):
    login(board)
    assert api(board, "workmode", "get") == {"opt": "workmode", "fname": "t", "function": "get",
                                              "error": 0}
    assert api(board, "workmode")["error"] == 10002
    assert api(board, "workmode", workmode="0")["reboot"] == 1
    assert (nvram(board, "workMode"), nvram(board, "lanDhcpdEnabled")) == ("ap", "0")
    assert api(board, "workmode", workmode="3")["reboot"] == 1
    assert (nvram(board, "workMode"), nvram(board, "lanDhcpdEnabled")) == ("wisp", "1")
    for value in ("7", "4294967296"):   # no row, also when the number is past the int range
        reply = api(board, "workmode", workmode=value)
        assert (reply["reboot"], reply["error"]) == (1, 0)
        assert nvram(board, "workMode") == "wisp", value

    for value, stored, file in (("9", "9", "langjp.js"), ("8", "0", "langen.js"),
                                ("2", "2", "langtc.js"), ("4294967305", "0", "langen.js")):
        reply = api(board, "lang", lang=value)
        assert (reply["reboot"], reply["error"]) == (1, 0)
        assert nvram(board, "langType") == stored, value
        assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/" + file)
        assert api(board, "lang", "get")["lang"] == int(stored)
    assert "reboot" not in board.actions()


@pytest.mark.parametrize("time, error", [
    ("2026-01-02 03:04:05", 0),
    ("x\"; reboot; echo '%s$(id)", 0),   # one shell word, taken literally
    ("9" * 116, 0),
    ("9" * 117, 10002),
    (None, 10002),
])
def test_time_conf(board, time, error):
    login(board)
    params = {} if time is None else {"time": time}
    assert api(board, "time_conf", **params)["error"] == error
    dates = [a for a in board.actions() if a.startswith("date -s")]
    assert dates == ([f"date -s {time}"] if error == 0 else [])
    assert "reboot" not in board.actions()
    if time is None:
        assert api(board, "time_conf", "get", time="2026-01-01")["error"] == 10002
        assert not [a for a in board.actions() if a.startswith("date")]
