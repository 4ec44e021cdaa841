"""The board's network: the hosts beside it, and the network, DHCP-server and
firewall services applying the committed configuration to real interfaces,
leases and packets."""
import ipaddress
import subprocess
from pathlib import Path

from conftest import REPO, start_board
from traffic import PROVIDER, connect, lease_in, replug, serve

BOARD = [str(REPO / "sim" / "board")]
PAGE = "/?opt=mininfo&fname=x&function=get"


def uci(board, *changes, package):
    """uci set/delete/add commands (argument lists), then a commit of the package."""
    for change in changes:
        board.exec("uci", *change, check=True)
    board.exec("uci", "commit", package, check=True)


def restart(board, service):
    return board.exec(f"/etc/init.d/{service}", "restart", check=True)


def lan_mac(board):
    return board.exec("cat", "/sys/class/net/eth0/address", host="lan").stdout.strip()


def test_lan_host_leases_from_the_configured_pool(board):
    lease = lease_in(board, "192.168.1.100", "192.168.1.249")
    ip = lease.split("/")[0]
    assert lease.endswith("/24")
    mac = lan_mac(board)
    lines = [l.split() for l in board.read("/tmp/dhcp.leases").splitlines()]
    assert [l[2:4] for l in lines if l[1] == mac] == [[ip, "lan-host"]]
    out = board.exec("busybox", "wget", "-q", "-O-", f"http://192.168.1.1:81{PAGE}",
                     host="lan").stdout
    assert '"opt": "mininfo"' in out
    assert board.exec("cat", "/etc/resolv.conf", host="lan").stdout.split()[-1] == "192.168.1.1"

    uci(board, ["set", "dhcp.lan.start=20"], ["set", "dhcp.lan.limit=5"],
        ["set", "dhcp.lan.leasetime=1h"], package="dhcp")
    restart(board, "dnsmasq")
    replug(board)
    ip = lease_in(board, "192.168.1.20", "192.168.1.24").split("/")[0]
    expiry = [int(l.split()[0]) for l in board.read("/tmp/dhcp.leases").splitlines()
              if l.split()[2] == ip]
    now = int(board.exec("date", "+%s").stdout)
    assert len(expiry) == 1 and now + 3500 < expiry[0] <= now + 3600

    # Host sections are fixed addresses, also outside the pool; one dnsmasq would
    # refuse (a name with a blank, the browser's address) is left out, never the
    # whole server.
    uci(board, ["add", "dhcp", "host"], ["set", "dhcp.@host[-1].name=odd name"],
        ["set", "dhcp.@host[-1].mac=02:00:00:00:00:01"],
        ["add", "dhcp", "host"], ["set", "dhcp.@host[-1].mac=02:00:00:00:00:02"],
        ["set", "dhcp.@host[-1].ip=192.168.1.100"],
        ["add", "dhcp", "host"], ["set", "dhcp.@host[-1].name=mine"],
        ["set", f"dhcp.@host[-1].mac={mac}"], ["set", "dhcp.@host[-1].ip=192.168.1.30"],
        package="dhcp")
    notes = restart(board, "dnsmasq").stderr
    hosts = [l for l in board.read("/var/etc/dnsmasq.conf").splitlines()
             if l.startswith("dhcp-host=")]
    assert hosts[1:] == [f"dhcp-host={mac},192.168.1.30,mine"]
    replug(board)
    lease_in(board, "192.168.1.30", "192.168.1.30")
    assert "dhcp host @host[0]: name 'odd name' cannot be served" in notes
    uci(board, ["delete", "dhcp.@host[0]"], ["delete", "dhcp.@host[0]"],
        ["delete", "dhcp.@host[0]"], package="dhcp")

    uci(board, ["set", "dhcp.lan.ignore=1"], package="dhcp")
    board.exec("/etc/init.d/dnsmasq", "stop", check=True)
    board.exec("/etc/init.d/dnsmasq", "start", check=True)
    board.exec("ip", "addr", "flush", "dev", "eth0", host="lan", check=True)
    replug(board)
    board.exec("sleep", "3")
    assert board.addresses("eth0", host="lan") == []
    assert board.exec("pidof", "dnsmasq").returncode == 0  # still the resolver


def test_lan_address_change_moves_bridge_host_and_relay(board):
    lease_in(board, "192.168.1.100", "192.168.1.249")
    uci(board, ["set", "network.lan.ipaddr=192.168.5.1"],
        ["set", "network.lan.netmask=255.255.255.0"], package="network")
    restart(board, "network")
    assert board.addresses("br-lan") == ["192.168.5.1/24", "192.168.5.100/32"]
    ip = lease_in(board, "192.168.5.100", "192.168.5.249").split("/")[0]
    route = board.exec("ip", "route", "show", "default", host="lan").stdout
    assert route.startswith("default via 192.168.5.1 ")
    out = board.exec("busybox", "wget", "-q", "-O-", f"http://192.168.5.1:81{PAGE}",
                     host="lan").stdout
    assert '"opt": "mininfo"' in out
    # The browser behind the relay follows, from the new subnet.
    assert board.http("GET", PAGE).status == 200
    assert ip != "192.168.5.100"


def wan_state(board):
    return board.read("/sim/net/wan").strip()


def test_wan_static_dhcp_and_undialled(board):
    assert board.wait_wan() == "10.0.0.2/24"  # the factory WAN: DHCP from the provider
    resolver = board.read("/var/resolv.conf.auto")
    assert resolver == "# Interface wan\nnameserver 10.0.0.1\nnameserver 10.0.0.3\n"

    uci(board, ["set", "network.wan.proto=static"], ["set", "network.wan.ipaddr=10.0.0.7"],
        ["set", "network.wan.netmask=255.255.255.0"], ["set", "network.wan.gateway=10.0.0.1"],
        ["set", "network.wan.dns=10.0.0.1 10.0.0.9"], ["set", "network.wan.mtu=1400"],
        package="network")
    restart(board, "network")
    assert board.addresses("eth1") == ["10.0.0.7/24"]
    assert board.exec("ip", "route", "show", "default").stdout.startswith(
        "default via 10.0.0.1 dev eth1")
    assert board.read("/sys/class/net/eth1/mtu").strip() == "1400"
    assert board.read("/var/resolv.conf.auto").split()[-4:] == [
        "nameserver", "10.0.0.1", "nameserver", "10.0.0.9"]
    assert board.exec("pidof", "udhcpc").returncode != 0
    assert "1 packets received" in board.exec("busybox", "ping", "-c1", "-W2", "10.0.0.7",
                                              host="wan").stdout

    # DHCP with the servers chosen by hand; the lease's address and route.
    uci(board, ["set", "network.wan.proto=dhcp"], ["set", "network.wan.dnsmanual=1"],
        ["set", "network.wan.dns=9.9.9.9"], ["set", "network.wan.mtu=1500"], package="network")
    restart(board, "network")
    assert board.wait_wan() == "10.0.0.2/24"
    assert board.wait_for(lambda: "9.9.9.9" in board.read("/var/resolv.conf.auto"), 10, "DNS")
    assert wan_state(board) == "up dhcp 10.0.0.2/24"
    # A cloned MAC is not the board's own: the provider leases it an address from its pool.
    uci(board, ["set", "network.wan.macaddr=02:12:34:56:78:9A"], package="network")
    restart(board, "network")
    assert board.read("/sys/class/net/eth1/address").strip() == "02:12:34:56:78:9a"
    lo, hi = ipaddress.IPv4Address("10.0.0.100"), ipaddress.IPv4Address("10.0.0.199")
    assert lo <= ipaddress.IPv4Interface(board.wait_wan()).ip <= hi

    for proto, word in (("pppoe", "PPPoE"), ("l2tp", "L2TP"), ("3g", "cellular")):
        uci(board, ["set", f"network.wan.proto={proto}"], package="network")
        restart(board, "network")
        assert board.addresses("eth1") == [], proto
        assert board.exec("ip", "route", "show", "default").stdout == "", proto
        assert wan_state(board).startswith("down:") and word in wan_state(board)
        assert board.exec("pidof", "udhcpc").returncode != 0


def test_access_point_bridges_the_wan_port(board):
    board.wait_wan()
    # What the WAN page writes for access-point operation.
    uci(board, ["set", "network.lan.ifname=eth0 eth1"], ["set", "network.wan.disabled=1"],
        package="network")
    uci(board, ["set", "dhcp.lan.ignore=1"], package="dhcp")
    restart(board, "network")
    restart(board, "dnsmasq")
    assert {"eth0", "eth1"} <= set(board.exec("brctl", "show").stdout.split())
    assert board.addresses("eth1") == []
    assert board.exec("ip", "route", "show", "default").stdout == ""
    assert wan_state(board).startswith("off")
    # The LAN host now finds the upstream DHCP server through the bridge.
    replug(board)
    lease_in(board, "10.0.0.100", "10.0.0.199")

    uci(board, ["set", "network.lan.ifname=eth0"], ["set", "network.wan.disabled=0"],
        package="network")
    restart(board, "network")
    assert "eth1" not in board.exec("brctl", "show").stdout.split()
    assert board.wait_wan() == "10.0.0.2/24"


def redirect(board, index, **options):
    uci(board, *[["set", f"firewall.@redirect[{index}].{k}={v}"] for k, v in options.items()],
        package="firewall")
    restart(board, "firewall")


def test_port_forward_dmz_and_remote_management(board):
    board.wait_wan()
    host = board.lan_lease().split("/")[0]
    serve(board, "lan", 8000)
    assert connect(board, "wan", "10.0.0.2", 8080) == "ConnectionRefusedError"

    # What the port-forwarding page writes for a new rule.
    board.exec("uci", "add", "firewall", "redirect", check=True)
    redirect(board, -1, target="DNAT", src="wan", dest="lan", proto="tcp udp", src_dport=8080,
             dest_ip=host, dest_port=8000, name="web", enabled=1)
    assert connect(board, "wan", "10.0.0.2", 8080) == f"hello {PROVIDER}"
    assert connect(board, "wan", "10.0.0.2", 8000) == "ConnectionRefusedError"
    redirect(board, -1, enabled=0)
    assert connect(board, "wan", "10.0.0.2", 8080) == "ConnectionRefusedError"

    # The DMZ host takes what no forward does; remote management still reaches the board.
    redirect(board, 0, enabled=1, dest_ip=host)
    assert connect(board, "wan", "10.0.0.2", 8000) == f"hello {PROVIDER}"
    redirect(board, 1, enabled=1, src_dport=8088, dest_ip="192.168.1.1", dest_port=81)
    out = board.exec("busybox", "wget", "-q", "-O-", f"http://10.0.0.2:8088{PAGE}",
                     host="wan").stdout
    assert '"opt": "mininfo"' in out


def test_lan_filters_stop_traffic_to_the_provider(board):
    board.wait_wan()
    ip = board.lan_lease().split("/")[0]
    mac = lan_mac(board)
    serve(board, "wan", 9000)
    serve(board, "wan", 9001)
    # Masquerading: the provider sees the board's WAN address.
    assert connect(board, "lan", PROVIDER, 9000) == "hello 10.0.0.2"
    # What the filter pages write (sipfilterN, smacfilterN, dportfilterN), with an
    # option the firewall does not know and, beside it, a rule it cannot apply.
    uci(board, ["set", "firewall.bad=rule"], ["set", "firewall.bad.src=lan"],
        ["set", "firewall.bad.dest=wan"], ["set", "firewall.bad.src_ip=no-address"],
        ["set", "firewall.bad.target=REJECT"], package="firewall")
    cases = [("sipfilter0", {"src_ip": ip, "proto": "tcp udp"}, 9001),
             ("smacfilter0", {"src_mac": mac.upper()}, 9001),
             ("dportfilter0", {"dest_port": "9000:9000", "proto": "tcp"}, None)]
    assert "firewall: left out rule 'bad'" in restart(board, "firewall").stderr
    for name, options, also_blocked in cases:
        options = dict(options, target="REJECT", src="lan", dest="wan", name="x", enabled=1,
                       colour="blue")
        uci(board, ["set", f"firewall.{name}=rule"],
            *[["set", f"firewall.{name}.{k}={v}"] for k, v in options.items()],
            package="firewall")
        restart(board, "firewall")
        assert connect(board, "lan", PROVIDER, 9000) == "ConnectionRefusedError", name
        assert connect(board, "lan", PROVIDER, 9001) == (
            "ConnectionRefusedError" if also_blocked else "hello 10.0.0.2"), name
        uci(board, ["set", f"firewall.{name}.enabled=0"], package="firewall")
        restart(board, "firewall")
        assert connect(board, "lan", PROVIDER, 9000) == "hello 10.0.0.2", name
        uci(board, ["delete", f"firewall.{name}"], package="firewall")


def net_snapshot(board):
    rules = [board.exec("iptables", "-t", t, "-S").stdout for t in ("filter", "nat", "mangle")]
    procs = {n: len(board.exec("pidof", n).stdout.split()) for n in ("udhcpc", "dnsmasq")}
    return (board.addresses("br-lan"), board.addresses("eth1"),
            board.exec("ip", "route").stdout, rules, procs)


def test_restarting_twice_leaves_no_duplicates(board):
    for proto in ("dhcp", "static"):
        uci(board, ["set", f"network.wan.proto={proto}"], ["set", "network.wan.ipaddr=10.0.0.7"],
            ["set", "network.wan.gateway=10.0.0.1"], package="network")
        snapshots = []
        for _ in range(2):
            for service in ("network", "dnsmasq", "firewall"):
                restart(board, service)
            board.exec("/etc/init.d/dnsmasq", "start", check=True)
            board.wait_wan()
            snapshots.append(net_snapshot(board))
        assert snapshots[0] == snapshots[1], proto
        lan, wan, routes, rules, procs = snapshots[1]
        assert lan == ["192.168.1.1/24", "192.168.1.100/32"] and len(wan) == 1, proto
        assert routes.count("default") == 1 and rules[1].count("MASQUERADE") == 1, proto
        assert procs == {"udhcpc": 1 if proto == "dhcp" else 0, "dnsmasq": 1}, proto


def test_hosts_outlive_a_reboot(board):
    board.wait_wan()
    board.lan_lease()
    host = board._board.host_pid("lan")
    board.reboot()
    assert board._board.host_pid("lan") == host
    assert board.wait_wan() == "10.0.0.2/24"
    board.exec("ip", "addr", "flush", "dev", "eth0", host="lan", check=True)
    replug(board)
    lease_in(board, "192.168.1.100", "192.168.1.249")
    assert board.actions() == ["reboot"]


def netns(pid):
    try:
        return Path(f"/proc/{pid}/ns/net").readlink()
    except OSError:
        return None


def test_stop_leaves_no_namespace_or_process(tmp_path):
    b = start_board(tmp_path)
    try:
        b.lan_lease()
        b.exec("sh", "-c", "sleep 300 >/dev/null 2>&1 &", host="lan", check=True)
        r = subprocess.run(BOARD + ["exec", "--state", str(tmp_path), "--host", "wan", "hostname"],
                           capture_output=True, text=True, timeout=60)
        assert r.stdout == "provider\n"
        pids = [b._board.init_pid()] + [b._board.host_pid(h) for h in ("lan", "wan")]
        spaces = {netns(p) for p in pids}
        assert len(spaces) == 3 and None not in spaces
    finally:
        b.stop()
    left = [p.name for p in Path("/proc").iterdir() if p.name.isdigit() and netns(p.name) in spaces]
    assert left == []
    assert not list(tmp_path.glob("host-*.pid"))
