"""Apply with rollback: a configuration write with `rollback` becomes a change that
awaits confirmation (`apply_confirm`); unconfirmed, sysctld restores and applies the
saved configuration when its time runs out, also without the web daemon, and the
boot step restores it before the network starts after a power cut."""
import re

from pages import api, call, keys, login, messages, nvram, staged
from test_webapid import from_loopback

RECORD = "/etc/rollback/record"
AWAITS = "A change awaits confirmation"
LAN_MOVE = {"ip": "192.168.5.1", "mask": "255.255.255.0", "server": "1"}
# Brings a pending change's deadline to two seconds from now.
MOVE_DEADLINE = """
import re, sys, time
text = open(sys.argv[1]).read()
open(sys.argv[1], "w").write(re.sub(r"^deadline .*$", f"deadline {int(time.time()) + 2}", text,
                                    flags=re.M))
"""


def pending(board):
    return api(board, "apply_confirm", "get")


def dhcp_ranges(board):
    return re.findall(r"^dhcp-range=.*$", board.read("/var/etc/dnsmasq.conf"), re.M)


def firewall_rules(board):
    return board.exec("sh", "-c", "iptables -S; iptables -t nat -S", check=True).stdout


def network_state(board):
    return board.addresses("br-lan"), dhcp_ranges(board), firewall_rules(board)


def test_write_confirm_undo_and_refusals(module_board):
    b = module_board
    login(b)
    assert pending(b)["pending"] == 0 and pending(b)["left"] == 0

    # Without `rollback` a write answers as it always did.
    plain = call(b, "dmz_conf", enable="1", ip="192.168.1.20")
    assert keys(plain)[3:] == ["reboot", "error"] and dict(plain)["error"] == 0
    assert not b.exists(RECORD)

    # A `rollback` out of range or not a decimal number writes nothing.
    for bad in ("29", "601", "abc", "", "60.5", "-60", "0x3c"):
        assert api(b, "dmz_conf", enable="1", ip="192.168.1.21", rollback=bad)["error"] == 10002
    # A write the page itself refuses leaves no pending change behind.
    assert api(b, "lan_conf", ip="192.168.1.1", mask="255.255.255.255", server="1",
               rollback="60")["error"] == 10002
    assert nvram(b, "DMZAddress") == "192.168.1.20"
    assert staged(b) == "" and not b.exists(RECORD)
    assert b.sh("ls -A /etc/rollback/saved").stdout == ""

    # With it: the usual reply plus the wait and a 128-bit token, kept only as a hash.
    reply = call(b, "dmz_conf", enable="1", ip="192.168.1.22", rollback="60")
    assert keys(reply)[3:] == ["reboot", "rollback", "apply", "error"]
    r = dict(reply)
    token = r["apply"]
    assert r["error"] == 0 and r["rollback"] == 60 and re.fullmatch(r"[0-9a-f]{32}", token)
    assert nvram(b, "DMZAddress") == "192.168.1.22"
    # The saved packages hold the account and the keys: private, like the packages.
    modes = b.sh("stat -c %a /etc/rollback /etc/rollback/record /etc/rollback/saved/*").stdout
    assert modes.split() == ["700", "600"] + ["600"] * (len(modes.split()) - 2)
    assert b.exists("/etc/rollback/saved/network") and b.exists("/etc/rollback/saved/system")
    record = b.read(RECORD)
    assert token not in record and "actions 804" in record
    state = pending(b)
    assert state["pending"] == 1 and 50 <= state["left"] <= 60
    assert set(state) == {"opt", "fname", "function", "pending", "left", "error"}

    # One change at a time: any other write is refused, nothing staged.
    for extra in ({}, {"rollback": "60"}):
        refused = api(b, "lan_conf", **LAN_MOVE, **extra)
        assert refused["error"] == 10001 and refused["message"] == AWAITS
    assert staged(b) == "" and nvram(b, "lanIpAddr") == "192.168.1.1"

    # Wrong tokens count as failed logins of the address: the fifth locks it out,
    # and then even the right token is refused unchecked.
    guesser = "192.168.1.60"
    for wrong in ("0" * 32, token.upper(), token[:-1], ""):
        assert from_loopback(b, f"opt=apply_confirm&fname=x&function=set&apply={wrong}",
                             ip_from=guesser)["error"] == 10001
    assert from_loopback(b, "opt=apply_confirm&fname=x&function=set",
                         ip_from=guesser)["error"] == 10001
    assert from_loopback(b, f"opt=apply_confirm&fname=x&function=set&apply={token}",
                         ip_from=guesser)["error"] == 10001
    assert pending(b)["pending"] == 1
    assert api(b, "apply_confirm", apply=token, undo="2")["error"] == 10002

    # The right token keeps the change; it is spent.
    assert api(b, "apply_confirm", apply=token)["error"] == 0
    assert pending(b)["pending"] == 0 and not b.exists(RECORD)
    assert b.sh("ls -A /etc/rollback/saved").stdout == ""
    assert nvram(b, "DMZAddress") == "192.168.1.22"
    assert api(b, "apply_confirm", apply=token)["error"] == 10001

    # undo=1 restores at once and applies the old configuration again.
    sent = messages(b).count(804)
    token = api(b, "dmz_conf", enable="1", ip="192.168.1.23", rollback="600")["apply"]
    assert nvram(b, "DMZAddress") == "192.168.1.23"
    assert api(b, "apply_confirm", apply=token, undo="1")["error"] == 0
    assert nvram(b, "DMZAddress") == "192.168.1.22"
    assert pending(b)["pending"] == 0 and staged(b) == ""
    b.wait_for(lambda: messages(b).count(804) == sent + 2, 15, "the undo's firewall restart")

    log = b.read("/tmp/webmgmt.log")
    assert token not in log and "apply=***" in log
    assert "confirmation from 192.168.1.60 refused: locked out" in log

    # The pending change is on flash: a restarted web daemon still knows it.
    token = api(b, "dmz_conf", enable="1", ip="192.168.1.24", rollback="600")["apply"]
    b.sh("kill $(pidof webapid); while pidof webapid >/dev/null; do sleep 0.1; done",
         check=True, timeout=20)
    b.exec("webapid", check=True)
    assert pending(b)["pending"] == 1
    assert api(b, "apply_confirm", apply=token)["error"] == 0
    assert nvram(b, "DMZAddress") == "192.168.1.24" and pending(b)["pending"] == 0


def test_unconfirmed_lan_move_comes_back_without_the_web_daemon(module_board):
    b = module_board
    login(b)
    # Remote management forwards to the LAN address: the firewall follows the move.
    assert api(b, "webrm_conf", enable="1", port="8080")["error"] == 0
    b.wait_for(lambda: "--to-destination 192.168.1.1:" in firewall_rules(b), 15,
               "remote management on the LAN address")
    before = network_state(b)
    assert "192.168.1.1/24" in before[0]
    reply = api(b, "lan_conf", **LAN_MOVE, rollback="30")
    assert reply["error"] == 0 and reply["rollback"] == 30
    b.wait_for(lambda: "192.168.5.1/24" in b.addresses("br-lan"), 30, "br-lan on the new subnet")
    b.wait_for(lambda: network_state(b) != before and "192.168.5." in str(dhcp_ranges(b)), 15,
               "the DHCP pool on the new subnet")
    b.wait_for(lambda: "--to-destination 192.168.5.1:" in firewall_rules(b), 15,
               "remote management on the new LAN address")

    # The timer is sysctld's: the web daemon may die meanwhile. sysctld goes by
    # the deadline on flash; brought forward, the test need not wait 30 s.
    b.sh("kill -9 $(pidof webapid)", check=True)
    b.exec("python3", "-c", MOVE_DEADLINE, RECORD, check=True)
    b.wait_for(lambda: not b.exists(RECORD), 15, "the rollback")
    b.wait_for(lambda: network_state(b) == before, 30, "network, DHCP pool and firewall back")
    assert nvram(b, "lanIpAddr") == "192.168.1.1"
    assert b.console().count("A change was not confirmed within 30 s") == 1
    b.exec("webapid", check=True)
    b.wait_for(lambda: b.exec("pidof", "webapid").returncode == 0)


def test_reboot_during_the_wait(module_board):
    b = module_board
    login(b)
    api(b, "lan_conf", **LAN_MOVE, rollback="600")
    b.wait_for(lambda: "192.168.5.1/24" in b.addresses("br-lan"), 30, "br-lan on the new subnet")

    # A reboot the owner asks for does not end the wait: it starts again after it.
    login(b)  # the client now comes from the new subnet
    boots = b.boots()
    assert api(b, "setting", action="reboot")["error"] == 0
    b.wait_boots(boots + 1, 30)
    assert "192.168.5.1/24" in b.addresses("br-lan")
    state = pending(b)
    assert state["pending"] == 1 and state["left"] > 590

    # A power cut: the boot step restores the configuration before the network
    # starts, so the bridge comes up on the old subnet and nothing moves it after.
    b.reboot("reboot")
    assert "192.168.1.1/24" in b.addresses("br-lan")
    assert "192.168.5.1/24" not in b.addresses("br-lan")
    assert pending(b)["pending"] == 0 and nvram(b, "lanIpAddr") == "192.168.1.1"
    assert "192.168.1." in str(dhcp_ranges(b))
    assert "still unconfirmed at start-up" in b.console()
