"""nvtool: configuration by nvram name from the shell, against the board's
factory configuration."""

USAGE = ("Usage:\n\tnvtool show\n\tnvtool get variable\n\tnvtool set variable=value [set ...]\n"
         "\tnvtool unset variable [unset ...]\n\tnvtool commit\n")


def test_get_prints_search_read_and_value(board):
    r = board.exec("nvtool", "get", "SSID1")
    assert r.returncode == 0, r.stderr
    assert r.stdout.splitlines() == [
        "function:[getUciBlockIndex], line:[00328]DBG:pstrNvramCmd = SSID1 ",
        "function:[getUciBlockIndex], line:[00341]DBG:iSearchFlag = 34 ",
        "function:[getUciFormNvram], line:[00310]DBG:pstrNvramCmd = SSID1, "
        "pstrUciCmd = wireless.@wifi-iface[0].ssid",
        "Router",
    ]
    r = board.exec("nvtool", "get", "noSuchName")
    assert r.returncode == 0
    assert r.stdout.endswith("\n \n")


def test_set_and_commit_reach_the_uci_command(board):
    r = board.exec("nvtool", "set", "SSID1=home", "commit")
    assert r.returncode == 0, r.stdout + r.stderr
    assert "'SSID1'='home'\n" in r.stdout
    assert board.exec("uci", "get", "wireless.@wifi-iface[0].ssid").stdout == "home\n"
    assert ".ssid='home'\n" in board.exec("uci", "show", "wireless").stdout
    assert "option ssid 'home'" in board.read("/etc/config/wireless")
    assert board.exec("uci", "changes").stdout == ""


def test_commit_with_a_word_commits_only_dhcp(board):
    r = board.exec("nvtool", "set", "dhcpStart=50", "set", "SSID1=staged", "commit", "x")
    assert r.returncode == 0, r.stdout + r.stderr
    assert "line:[00306]DBG:package = dhcp\n" in r.stdout
    assert "option start '50'" in board.read("/etc/config/dhcp")
    assert "staged" not in board.read("/etc/config/wireless")
    changes = board.exec("uci", "changes").stdout
    assert changes.startswith("wireless.") and changes.endswith(".ssid='staged'\n"), changes


def test_unset_deletes_an_existing_option(board):
    board.exec("uci", "set", "network.wan.mtu=1400")
    assert board.exec("nvtool", "unset", "wanMTU").returncode == 0
    assert board.exec("uci", "-q", "get", "network.wan.mtu").returncode != 0
    assert board.exec("nvtool", "unset", "wanMTU").returncode == 255

    # An empty value deletes the option too (the store's set does): it reads
    # back as missing, a blank with status 0, not as "get error!".
    board.exec("uci", "set", "network.wan.mtu=1400")
    r = board.exec("nvtool", "set", "wanMTU=", "get", "wanMTU")
    lines = r.stdout.split("\n")
    assert (r.returncode, lines[-2], "'wanMTU'=" in lines) == (0, " ", True), r.stdout
    assert "get error" not in r.stdout
    assert board.exec("uci", "-q", "get", "network.wan.mtu").returncode != 0


def test_argument_errors_stop_with_usage(board):
    cases = [
        (["set"], "Command 'set' requires an argument!\n" + USAGE),
        (["get", "SSID1", "unset"], "Command 'unset' requires an argument!\n" + USAGE),
        (["bogus"], "Unknown option 'bogus' !\n" + USAGE),
        (["Get", "SSID1"], "Unknown option 'Get' !\n" + USAGE),
        ([], USAGE),
    ]
    for argv, stderr in cases:
        r = board.exec("nvtool", *argv)
        assert (r.returncode, r.stderr) == (1, stderr), argv
    # Commands before the offending word have run, those after it have not.
    r = board.exec("nvtool", "set", "SSID1=before", "bogus", "set", "SSID1=after")
    assert r.returncode == 1
    assert board.exec("nvtool", "get", "SSID1").stdout.splitlines()[-1] == "before"
    # commit takes the next word as its own: nothing is unknown here.
    assert board.exec("nvtool", "commit", "bogus").returncode == 0


def test_status_of_commands_that_keep_it(board):
    for argv in (["show"], ["getall"], ["setall"], ["set", "SSID1"]):
        assert board.exec("nvtool", *argv).returncode == 255, argv
    r = board.exec("nvtool", "set", "SSID1")
    assert r.stdout == "" and r.stderr == ""


def test_getall_prints_block_one_on_one_line(board):
    r = board.exec("nvtool", "getall")
    last = r.stdout.splitlines()[-1]
    entries = last.split("\\")
    assert [e.split("=", 1)[0] for e in entries][:3] == ["DDNSEnabled", "DDNSProvider", "DDNS"]
    assert len(entries) == 16
