"""The DHCP-server service: Debian's dnsmasq as LAN DHCP server and resolver.

The configuration file /var/etc/dnsmasq.conf is made from the committed
/etc/config/dhcp (the `dnsmasq` section's switches, the pool of each `dhcp`
section: `start`, `limit`, `leasetime`, `ignore`) and the subnet of its interface
in /etc/config/network. Leases go to the `leasefile` (/tmp/dhcp.leases) in
dnsmasq's own format, upstream servers come from the `resolvfile`. Each `host`
section (`mac`, one or more; `ip`; `name`) is a fixed address for its devices,
as OpenWrt's dnsmasq script makes it.
"""
import ipaddress
import re
import subprocess
import time

from . import layout, svc, uciconf
from .uciconf import Section

CONF = "/var/etc/dnsmasq.conf"
PIDFILE = "/var/run/dnsmasq.pid"
LOG = "/var/log/dnsmasq.log"
# Stands for the relay's browser, so that its address on br-lan is never leased out.
BROWSER_MAC = "02:00:00:00:00:64"

# dnsmasq section switches and the dnsmasq options they turn on.
SWITCHES = {
    "domainneeded": "domain-needed", "boguspriv": "bogus-priv", "filterwin2k": "filterwin2k",
    "localise_queries": "localise-queries", "rebind_protection": "stop-dns-rebind",
    "rebind_localhost": "rebind-localhost-ok", "expandhosts": "expand-hosts",
    "nonegcache": "no-negcache", "authoritative": "dhcp-authoritative",
    "readethers": "read-ethers", "nonwildcard": "bind-dynamic",
    "localservice": "local-service", "logqueries": "log-queries",
}
# dnsmasq section values and the dnsmasq options that take them.
VALUES = {"local": "local", "domain": "domain", "leasefile": "dhcp-leasefile",
          "resolvfile": "resolv-file", "port": "port"}
LEASETIME = re.compile(r"^(\d+[smhdw]?|infinite)$")
MAC = re.compile(r"^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$")
HOSTNAME = re.compile(r"^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$")


def _device(net, name):
    """The device of a network section: br-NAME for a bridge, else its first port."""
    sec = net.named(name)
    if sec is None:
        return None
    if sec.get("type") == "bridge":
        return f"br-{name}"
    words = sec.words("ifname")
    return words[0] if words else None


def _int(text, default):
    try:
        return int(text)
    except ValueError:
        return default


def host_lines(dhcp, lan, taken):
    """dhcp-host lines of the `host` sections whose addresses lie in the LAN subnet;
    a section dnsmasq would refuse (and so not start) is left out with a note."""
    lines = []
    for n, sec in enumerate(dhcp.of_type("host")):
        macs = sec.words("mac")
        name, ip = sec.get("name").strip(), sec.get("ip").strip()
        why = None
        if not macs or not all(MAC.match(m) for m in macs):
            why = f"MAC {' '.join(macs)!r}"
        elif name and not HOSTNAME.match(name):
            why = f"name {name!r}"
        elif ip:
            try:
                addr = ipaddress.IPv4Address(ip)
            except ValueError:
                addr = None
            if addr is None or addr not in lan.network or addr in taken:
                why = f"address {ip!r}"
            else:
                taken.add(addr)
        if why:
            svc.note(f"dhcp host {sec.name or f'@host[{n}]'}: {why} cannot be served")
            continue
        lines.append("dhcp-host=" + ",".join(macs + [w for w in (ip, name) if w]))
    return lines


def config_text():
    from . import netconf  # the LAN subnet is the network service's

    dhcp = uciconf.load("dhcp")
    net = uciconf.load("network")
    main = (dhcp.of_type("dnsmasq") or [Section("dnsmasq", None)])[0]
    lines = ["# Made from /etc/config/dhcp by /etc/init.d/dnsmasq.",
             "user=root", "group=root", f"pid-file={PIDFILE}", f"log-facility={LOG}",
             "log-dhcp", "no-ping", "interface=br-lan"]
    for opt, flag in SWITCHES.items():
        if main.flag(opt):
            lines.append(flag)
    for opt, key in VALUES.items():
        v = main.get(opt).strip()
        if v:
            lines.append(f"{key}={v}")
    if not main.get("leasefile").strip():
        lines.append("dhcp-leasefile=/tmp/dhcp.leases")
    for sec in dhcp.of_type("dhcp"):
        name = sec.get("interface") or sec.name or ""
        dev = _device(net, name)
        if dev is None:
            continue
        if sec.flag("ignore") or name != "lan":
            lines.append(f"no-dhcp-interface={dev}")
            continue
        lan = netconf.lan_address(net)
        first = lan.network.network_address + max(_int(sec.get("start"), 100), 0)
        limit = max(_int(sec.get("limit"), 150), 1)
        last = min(first + limit - 1, lan.network.broadcast_address - 1)
        if first not in lan.network or first > last:
            svc.note(f"dhcp {name}: the pool starting at {first} lies outside {lan.network}")
            lines.append(f"no-dhcp-interface={dev}")
            continue
        lease = sec.get("leasetime").strip()
        lease = lease if LEASETIME.match(lease) else "12h"
        lines.append(f"dhcp-range=set:{name},{first},{last},{lan.netmask},{lease}")
        browser = layout.browser_addr(lan)
        lines.append(f"dhcp-host={BROWSER_MAC},{browser}")
        taken = {ipaddress.IPv4Address(browser), lan.ip, lan.network.network_address,
                 lan.network.broadcast_address}
        lines += host_lines(dhcp, lan, taken)
    return "\n".join(dict.fromkeys(lines)) + "\n"


def running():
    return svc.pid_of(PIDFILE, "dnsmasq") is not None


def start():
    stop()
    svc.write_file(CONF, config_text())
    # dnsmasq detaches once it is ready, or reports why it cannot start. Addresses
    # that change while it starts can make it fail once; it gets another try.
    for attempt in range(3):
        r = subprocess.run(["dnsmasq", "-C", CONF], stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode == 0:
            return 0
        time.sleep(0.2)
    svc.note(f"dnsmasq did not start: {r.stdout.strip()}")
    return r.returncode


def stop():
    svc.stop_pidfile(PIDFILE, "dnsmasq")


def reload_if_running():
    """Serves a changed LAN subnet (the network service calls this)."""
    if running():
        start()
