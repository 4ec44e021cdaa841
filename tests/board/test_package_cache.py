"""The web daemon keeps parsed packages between requests: every write by another
process (`uci`, `nvtool`) or by the daemon itself, staged or committed, shows in
the next page read, also when writes follow each other within one clock tick and
keep the file's size."""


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
    ]
    expected = ssid(board)
    for round_ in range(6):
        for i, (how, write) in enumerate(writes):
            value = f"Cach{round_}{i}"  # every value the same length
            write(value)
            if how != "uci revert":
                expected = value
            assert ssid(board) == expected, how

