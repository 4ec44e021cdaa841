"""The network service: applies the committed /etc/config/network to the board.

LAN: address and netmask on br-lan (plus the relay's browser address), the ports
named by `ifname` in the bridge. WAN on eth1: static address, gateway and DNS, or a
busybox udhcpc whose lease the event script /sim/bin/dhcp.script applies; MTU and a
cloned MAC. Access-point operation is eth1 in the bridge with the WAN off. A WAN
protocol the board cannot dial (PPPoE, PPTP, L2TP, cellular) leaves the WAN down and
is noted in /sim/net/wan and on the console. The dial-out links (VPN client
tunnel, cellular modem; dialout.py) come up beside the WAN when enabled.

Every apply starts from a clean state (old DHCP client ended, addresses and
default route flushed), so applying twice never doubles anything. The ports go
down while the board reconfigures, as a router's switch does on a network restart:
the hosts cabled to them see their link drop and come back.
"""
import os
from pathlib import Path

from . import dhcpserver, dialout, layout, svc, uciconf
from .uciconf import Section

LAN_DEV = "br-lan"
WAN_DEV = "eth1"
PORTS = ("eth0", "eth1")
WAN_PIDFILE = "/var/run/udhcpc-eth1.pid"
RESOLV = "/var/resolv.conf.auto"
DHCP_SCRIPT = "/sim/bin/dhcp.script"
WAN_STATE = f"{svc.NET_DIR}/wan"
UNDIALLED = {"pppoe": "PPPoE", "pptp": "PPTP", "l2tp": "L2TP", "3g": "cellular",
             "qmi": "cellular", "ncm": "cellular", "wwan": "cellular"}
FACTORY_LAN = ("192.168.1.1", "255.255.255.0")


def lan_address(net):
    """The LAN's IPv4Interface from the configuration (the factory one when unusable)."""
    lan = net.named("lan") or Section("interface", "lan")
    return (svc.ipv4_net(lan.get("ipaddr"), lan.get("netmask") or "255.255.255.0")
            or svc.ipv4_net(*FACTORY_LAN))


def _mtu(text, default=1500):
    try:
        v = int(text)
    except ValueError:
        return default
    return v if 68 <= v <= 9000 else default


def _factory_wan_mac():
    """eth1's own MAC (a cloned one replaces it while set)."""
    try:
        return Path(svc.WAN_MAC).read_text().strip()
    except OSError:
        return Path(f"/sys/class/net/{WAN_DEV}/address").read_text().strip()


def _resolver(blocks):
    """/var/resolv.conf.auto as the router keeps it: one commented block per interface."""
    text = "".join(f"# Interface {name}\n" + "".join(f"nameserver {s}\n" for s in servers)
                   for name, servers in blocks if servers)
    svc.write_file(RESOLV, text)


def stop():
    svc.stop_pidfile(WAN_PIDFILE, "udhcpc")
    svc.ip_batch([f"link set {p} down" for p in PORTS]
                 + [f"addr flush dev {LAN_DEV}", f"addr flush dev {WAN_DEV}",
                    "route flush exact 0.0.0.0/0"])
    dialout.stop()
    _resolver([])
    svc.write_file(WAN_STATE, "down: network stopped\n")


def apply(reload_dhcp=True):
    net = uciconf.load("network")
    lan = net.named("lan") or Section("interface", "lan")
    wan = net.named("wan") or Section("interface", "wan")
    ports = set(lan.words("ifname")) if "ifname" in lan.options else {"eth0"}
    svc.stop_pidfile(WAN_PIDFILE, "udhcpc")

    # Ports down, membership, everything flushed.
    cmds = [f"link set {p} down" for p in PORTS]
    cmds += [f"link set {p} master {LAN_DEV}" if p in ports else f"link set {p} nomaster"
             for p in PORTS]
    cmds += [f"addr flush dev {LAN_DEV}", f"addr flush dev {WAN_DEV}",
             "route flush exact 0.0.0.0/0"]

    lan_if = lan_address(net)
    cmds += [f"addr add {lan_if.with_prefixlen} brd + dev {LAN_DEV}"]
    browser = layout.browser_addr(lan_if)
    if browser != str(lan_if.ip):
        cmds.append(f"addr add {browser}/32 dev {LAN_DEV}")
    resolver = [("lan", lan.words("dns"))]
    gateway = svc.ipv4(lan.get("gateway"))
    if gateway and gateway in lan_if.network:
        cmds.append(f"route replace default via {gateway} dev {LAN_DEV}")

    proto = wan.get("proto").strip().lower()
    dhcp_env = None
    if WAN_DEV in ports:
        state = "off: the WAN port is a port of the LAN bridge"
    elif wan.flag("disabled"):
        state = "off: the WAN is disabled"
    else:
        mac = wan.get("macaddr").strip()
        cmds += [f"link set {WAN_DEV} address {mac if svc.mac_ok(mac) else _factory_wan_mac()}",
                 f"link set {WAN_DEV} mtu {_mtu(wan.get('mtu'))}",
                 f"link set {WAN_DEV} up"]
        if proto == "static":
            addr = svc.ipv4_net(wan.get("ipaddr"), wan.get("netmask") or "255.255.255.0")
            gw = svc.ipv4(wan.get("gateway"))
            if addr is None:
                state = "down: the static WAN has no valid address"
            else:
                cmds.append(f"addr add {addr.with_prefixlen} brd + dev {WAN_DEV}")
                if gw:
                    cmds.append(f"route replace default via {gw} dev {WAN_DEV} onlink")
                resolver.append(("wan", wan.words("dns")))
                state = f"up static {addr.with_prefixlen}"
        elif proto == "dhcp":
            manual = wan.words("dns") if wan.flag("dnsmanual") else []
            dhcp_env = dict(os.environ, RESOLV_FILE=RESOLV, RESOLV_TAG="wan",
                            DNS_SERVERS=" ".join(manual), STATUS_FILE=WAN_STATE)
            state = "down: waiting for a DHCP lease"
        elif proto in UNDIALLED:
            state = f"down: {UNDIALLED[proto]} ({proto}) is not simulated"
        elif proto in ("", "none"):
            state = "down: no WAN protocol"
        else:
            state = f"down: WAN protocol '{proto}' is not known"
    svc.ip_batch(cmds)
    resolver += dialout.apply(net)
    _resolver(resolver)
    svc.write_file(WAN_STATE, state + "\n")
    if state.startswith("down") and dhcp_env is None:
        svc.note(f"wan {state}")

    # The DHCP server serves the new subnet before the LAN hosts see their link again.
    if reload_dhcp:
        dhcpserver.reload_if_running()
    svc.ip_batch([f"link set {p} up" for p in PORTS if p in ports])
    if dhcp_env is not None:
        svc.spawn(["udhcpc", "-f", "-i", WAN_DEV, "-p", WAN_PIDFILE, "-s", DHCP_SCRIPT,
                   "-t", "3", "-T", "1", "-A", "2"], "/var/log/udhcpc-eth1.log", dhcp_env)
