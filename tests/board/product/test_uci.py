"""uci: the configuration store's command inside a board, on the factory
configuration."""
import json
import re
from pathlib import Path

import pytest

from simboard import uciconf


def test_show_lists_factory_wireless(module_board):
    r = module_board.exec("uci", "show", "wireless")
    assert r.returncode == 0, r.stderr
    lines = r.stdout.splitlines()
    assert "wireless.radio0=wifi-device" in lines
    assert any(re.fullmatch(r"wireless\.default_radio0\.ssid='.*'", l) for l in lines)
    assert all(l.startswith("wireless.") for l in lines)


def test_set_and_commit_reach_the_package_file(module_board):
    b = module_board
    assert b.exec("uci", "set", "wireless.default_radio0.ssid=it's home").returncode == 0
    assert b.exec("uci", "changes", "wireless").stdout == \
        "wireless.default_radio0.ssid='it'\\''s home'\n"
    assert "it's home" not in b.read("/etc/config/wireless")
    r = b.exec("uci", "commit", "wireless")
    assert r.returncode == 0, r.stderr
    assert "\toption ssid 'it'\\''s home'\n" in b.read("/etc/config/wireless")
    assert b.exec("uci", "changes").stdout == ""
    assert b.exec("uci", "get", "wireless.default_radio0.ssid").stdout == "it's home\n"


def test_add_appends_section_with_next_index(module_board):
    b = module_board
    before = b.exec("uci", "-X", "show", "firewall").stdout
    count = len(re.findall(r"^firewall\.\w+=redirect$", before, re.M))
    r = b.exec("uci", "add", "firewall", "redirect")
    assert r.returncode == 0, r.stderr
    name = r.stdout.strip()
    assert re.fullmatch(r"cfg[0-9a-f]{6}", name)
    assert b.exec("uci", "set", "firewall.@redirect[-1].name=web").returncode == 0
    # One section is shown under its real name, a whole package numbers them.
    shown = b.exec("uci", "show", f"firewall.@redirect[{count}]").stdout
    assert shown == f"firewall.{name}=redirect\nfirewall.{name}.name='web'\n"
    assert f"firewall.@redirect[{count}].name='web'\n" in b.exec("uci", "show", "firewall").stdout
    assert b.exec("uci", "-X", "get", f"firewall.{name}.name").stdout == "web\n"
    b.exec("uci", "revert", "firewall")


def test_malformed_package_fails_alone(module_board):
    b = module_board
    b.write("/etc/config/broken", "config a 'x'\n\toption ok '1'\nthis is not uci\n")
    try:
        r = b.exec("uci", "show")
        assert r.returncode == 1
        assert r.stderr == ("uci: Parse error (invalid command in /etc/config/broken) "
                            "at line 3, byte 1\n")
        assert "network.lan=interface" in r.stdout.splitlines()
        r = b.exec("uci", "show", "network.lan")
        assert r.returncode == 0 and r.stderr == ""
        assert b.exec("uci", "set", "broken.x.ok=2").returncode == 1
    finally:
        b.exec("rm", "-f", "/etc/config/broken")


# Texts the board's own reader (simboard.uciconf, which its network, DHCP and
# firewall services apply) must read exactly as the store does.
READER_CASES = [
    "config iface 'lan'\n\toption proto 'static'\n\tlist dns 'a'\n\tlist dns \"b c\"\n",
    "config iface 'lan'\n\toption ipaddr 192.168.1.1#old address\n",  # '#' ends a word
    "config iface 'lan'\n\toption name 'a'#c\n\toption x y # z\n",
    "config iface 'lan'\n\toption name 'never closed\nconfig iface 'wan'\n",  # unreadable
    'config iface \'lan\'\n\toption name "never closed\n',
    'config iface \'lan\'\n\toption a "x\\ny\\$z\\"q\\\nr"\n\toption b x\\ y\n',
    "config iface\n\toption a 'it'\\''s'\n\nconfig iface\n\toption a 2\n",
    "config iface 'lan'\n\toption a 'two\nlines'\n",
]


def shown(package, pkg):
    """The package as `uci show` prints it."""
    def quote(v):
        return "'" + v.replace("'", "'\\''") + "'"
    lines, index = [], {}
    for sec in package.sections:
        i = index[sec.type] = index.get(sec.type, -1) + 1
        path = f"{pkg}.{sec.name}" if sec.name else f"{pkg}.@{sec.type}[{i}]"
        lines.append(f"{path}={sec.type}\n")
        for name, v in sec.options.items():
            v = " ".join(map(quote, v)) if isinstance(v, list) else quote(v)
            lines.append(f"{path}.{name}={v}\n")
    return "".join(lines)


def test_board_reader_reads_packages_as_the_store_does(module_board):
    b = module_board
    b.exec("mkdir", "-p", "/tmp/reader")
    for i, text in enumerate(READER_CASES):
        pkg = f"reader{i}"
        b.write(f"/tmp/reader/{pkg}", text)
        r = b.exec("uci", "-c", "/tmp/reader", "show", pkg)
        store = r.stdout if r.returncode == 0 else ""
        assert shown(uciconf.parse_or_empty(text), pkg) == store, (text, r.stderr)
    b.exec("rm", "-rf", "/tmp/reader")


# What the staged changes of uci_kill_points.py make of its package, followed
# by one more list item: each list item once, the file ending in an empty line.
FINAL = ("\nconfig iface 'lan'\n\tlist dns 'one'\n\tlist dns 'two'\n\tlist dns 'three'\n"
         "\toption proto 'dhcp'\n\nconfig host\n\toption name 'h'\n\n")


@pytest.fixture(scope="module")
def kill_points(module_board):
    """uci_kill_points.py run once in the board: `uci commit` killed at each
    of its system calls, and at each call of the commit that recovers."""
    script = Path(__file__).parents[1] / "in_board" / "uci_kill_points.py"
    r = module_board.exec("/usr/bin/python3", script, timeout=900)
    assert r.returncode == 0, r.stderr
    result = json.loads(r.stdout)
    ref = result["reference"]
    assert ref["final"] == FINAL and ref["conf_files"] == [".net.lock", "net"]
    assert len(result["points"]) > 20, result["points"]
    assert result["recovery"], "no kill point left the new package with its changes marked"
    return result


def test_commit_killed_at_any_call_leaves_old_or_new_state(kill_points):
    ref = kill_points["reference"]
    for o in kill_points["points"] + kill_points["recovery"]:
        where = o["point"]
        assert o["killed"], where
        # Old package with the changes staged, or new package with none;
        # readers see the same configuration either way.
        assert o["package"] in (ref["initial"], ref["new"]), where
        staged = ref["staged_changes"] if o["package"] == ref["initial"] else ""
        assert o["changes"] == staged, where
        assert o["show"] == ref["new_show"], where
        # A save and a commit afterwards apply every change exactly once.
        assert (o["later_status"], o["commit_status"]) == (0, 0), where
        assert o["final"] == FINAL, where
    # (changes names the added section by its generated name)
    assert ref["staged_changes"] == ("net.lan.dns+='two'\nnet.lan.proto='dhcp'\n"
                                     "net.cfg02fe63='host'\nnet.cfg02fe63.name='h'\n")


def test_next_commit_removes_what_a_killed_commit_left(kill_points):
    for o in kill_points["points"] + kill_points["recovery"]:
        assert o["conf_files"] == [".net.lock", "net"], o["point"]
        assert (o["save_files"], o["save_text"]) == (["net"], ""), o["point"]
