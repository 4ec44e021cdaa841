"""uci: the configuration store's command inside a board, on the factory
configuration."""
import re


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
    shown = b.exec("uci", "show", f"firewall.@redirect[{count}]").stdout
    assert shown == f"firewall.@redirect[{count}]=redirect\nfirewall.@redirect[{count}].name='web'\n"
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
