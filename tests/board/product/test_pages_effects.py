"""What the WAN, LAN and wizard pages change takes effect on the board: sysctld
restarts the network services, which apply the committed configuration to the
LAN bridge, the DHCP pool and the WAN port."""
import ipaddress

from pages import api, login, wait_message
from traffic import lease_in, replug


def bridge_ports(board):
    return set(board.exec("brctl", "show", "br-lan").stdout.split())


def default_route(board):
    return board.exec("ip", "route", "show", "default").stdout


def wan_state(board):
    return board.read("/sim/net/wan").strip()


def test_lan_page_moves_bridge_and_pool_and_switches_dhcp(board):
    lease_in(board, "192.168.1.100", "192.168.1.249")
    login(board)
    assert api(board, "lan_conf", ip="192.168.5.1", mask="255.255.255.0",
               server="1")["reboot"] == 1
    board.wait_for(lambda: board.addresses("br-lan") == ["192.168.5.1/24", "192.168.5.100/32"],
                   30, "br-lan on the new subnet")
    lease_in(board, "192.168.5.100", "192.168.5.249", 30)
    out = board.exec("busybox", "wget", "-q", "-O-",
                     "http://192.168.5.1:81/?opt=mininfo&fname=x&function=get", host="lan").stdout
    assert '"opt": "mininfo"' in out

    # The browser now comes from the new subnet: a new client that logs in anew.
    login(board)
    assert api(board, "lan_conf", ip="192.168.5.1", mask="255.255.255.0",
               server="0")["reboot"] == 1
    wait_message(board, 200)
    board.wait_for(lambda: board.actions().count("dnsmasq start") >= 2, 30, "DHCP restart")
    board.exec("ip", "addr", "flush", "dev", "eth0", host="lan", check=True)
    replug(board)
    board.exec("sleep", "4")
    assert board.addresses("eth0", host="lan") == []


def test_wan_page_static_and_cloned_dhcp_on_the_wan_port(board):
    assert board.wait_wan() == "10.0.0.2/24"
    own_mac = board.read("/sys/class/net/eth1/address").strip()
    login(board)
    assert api(board, "wan_conf", wanmode="0", ip="10.0.0.7", mask="255.255.255.0",
               gw="10.0.0.1", dns1="10.0.0.1", dns2="10.0.0.9", mtu="1400")["error"] == 0
    board.wait_for(lambda: board.addresses("eth1") == ["10.0.0.7/24"], 30, "static WAN")
    assert default_route(board).startswith("default via 10.0.0.1 dev eth1")
    assert board.read("/sys/class/net/eth1/mtu").strip() == "1400"
    assert wan_state(board) == "up static 10.0.0.7/24"
    assert "1 packets received" in board.exec("busybox", "ping", "-c1", "-W2", "10.0.0.7",
                                              host="wan").stdout
    assert api(board, "main", "get")["wanip"] == "10.0.0.7"

    # A cloned MAC is not the board's own: the provider leases it a pool address.
    assert api(board, "wan_conf", wanmode="1", clone="1", mac="02:12:34:56:78:9A")["error"] == 0
    board.wait_for(lambda: board.read("/sys/class/net/eth1/address").strip()
                   == "02:12:34:56:78:9a", 30, "cloned MAC")
    lo, hi = ipaddress.IPv4Address("10.0.0.100"), ipaddress.IPv4Address("10.0.0.199")
    assert lo <= ipaddress.IPv4Interface(board.wait_wan(30)).ip <= hi
    assert board.read("/sys/class/net/eth1/mtu").strip() == "1500"

    assert api(board, "wan_conf", wanmode="1", clone="0")["error"] == 0
    board.wait_for(lambda: board.read("/sys/class/net/eth1/address").strip() == own_mac, 30,
                   "own MAC back")
    board.wait_for(lambda: board.addresses("eth1") == ["10.0.0.2/24"], 30, "own lease back")


def test_wan_page_access_point_bridges_the_wan_port(board):
    board.wait_wan()
    login(board)
    assert api(board, "wan_conf", wanmode="9")["error"] == 0
    board.wait_for(lambda: {"eth0", "eth1"} <= bridge_ports(board), 30, "eth1 in br-lan")
    assert board.addresses("eth1") == []
    assert default_route(board) == ""
    assert wan_state(board).startswith("off")
    # The LAN host now finds the provider's DHCP server through the bridge.
    board.exec("ip", "addr", "flush", "dev", "eth0", host="lan", check=True)
    replug(board)
    lease_in(board, "10.0.0.100", "10.0.0.199", 30)

    assert api(board, "wan_conf", wanmode="1")["error"] == 0
    board.wait_for(lambda: "eth1" not in bridge_ports(board), 30, "eth1 out of br-lan")
    assert board.wait_wan(30) == "10.0.0.2/24"


def test_wizard_setup_shows_in_overview_and_interfaces(board):
    board.wait_wan()
    login(board)
    assert api(board, "wzd_conf", wanmode="0", ip="10.0.0.7", mask="255.255.255.0",
               gw="10.0.0.1", dns1="10.0.0.1", dns2="", ssid="Wizard", security="2",
               key="wizard-key")["reboot"] == 1
    wait_message(board, 300)
    board.wait_boots(2, 30)
    board.wait_for(lambda: board.addresses("eth1") == ["10.0.0.7/24"], 30, "static WAN")
    assert default_route(board).startswith("default via 10.0.0.1 dev eth1")
    assert "eth1" not in bridge_ports(board)
    login(board)
    overview = api(board, "main", "get", login="1")
    assert (overview["isconfig"], overview["workmode"], overview["wanmode"], overview["wanip"],
            overview["link_status"], overview["ssid"], overview["wifipasswd"]) == (
        1, 1, 0, "10.0.0.7", 1, "Wizard", "wizard-key")
