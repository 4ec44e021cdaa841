"""The daemons keep parsed packages between reads: every write by another
process (`uci`, `nvtool`, the other daemon) or by the reading daemon itself,
staged or committed, shows in the next read, also when writes follow each
other within one clock tick and keep the file's size."""
from pages import api, login
from test_sysctld import actions_of, NETWORK


def ssid(board):
    return board.http("GET", "/api?opt=main&fname=x&function=get").json()["ssid"]


def test_every_write_between_two_reads_is_seen(board):
    assert ssid(board)  # the package is parsed and kept
    sec = "wireless.@wifi-iface[0].ssid"
    writes = [
        ("uci set", lambda v: board.exec("uci", "set", f"{sec}={v}")),
        ("uci commit", lambda v: board.sh(f"uci set {sec}={v} && uci commit wireless")),
        ("nvtool set", lambda v: board.exec("nvtool", "set", f"SSID1={v}")),
        ("nvtool commit", lambda v: board.sh(f"nvtool set SSID1={v} && nvtool commit")),
        ("uci revert", lambda v: board.sh(f"uci set {sec}=Xtmp{v[4:]} && uci revert {sec}")),
        ("two in one tick", lambda v: board.sh(
            f"uci set {sec}=Xtmp{v[4:]} && uci commit wireless && nvtool set SSID1={v}")),
    ]
    expected = ssid(board)
    for round_ in range(6):
        for i, (how, write) in enumerate(writes):
            value = f"Cach{round_}{i}"  # every value the same length
            write(value)
            if how != "uci revert":
                expected = value
            assert ssid(board) == expected, how


def lan_server(board, on):
    assert api(board, "lan_conf", ip="192.168.1.1", mask="255.255.255.0",
               server="1" if on else "0")["error"] == 0


def test_daemon_writes_are_seen_by_itself_and_by_the_other_daemon(board):
    login(board)
    # The web daemon's own writes, each read back at once.
    for on in (True, False, True, False, True):
        lan_server(board, on)
        assert api(board, "lan_conf", "get")["server"] == int(on)

    # sysctld reads the DHCP server switch on a WAN change: with the server on
    # it leaves the LAN bridge alone, with it off it probes the bridge. Its
    # parsed copy must follow the web daemon's commits, also two in a row.
    board.write("/tmp/cmdprintout", "")  # commands are echoed on the console

    def probes():
        return board.console().count("ifconfig br-lan:1 192.168.77.77")

    before = probes()
    # The LAN page's own network restarts (200) may still be under way: the
    # WAN change's lines are the last ones.
    assert actions_of(board, (103,))[-3:] == NETWORK
    assert probes() == before  # read with the server on, and kept
    lan_server(board, True)
    lan_server(board, False)
    assert actions_of(board, (103,))[-3:] == NETWORK
    assert probes() == before + 1
    lan_server(board, False)
    lan_server(board, True)
    assert actions_of(board, (103,))[-3:] == NETWORK
    assert probes() == before + 1
