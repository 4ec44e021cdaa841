"""The firewall service: applies the committed /etc/config/firewall with iptables.

The rule set is laid out as the router's firewall lays it out, kept small:
connection tracking first, then one chain per zone and direction that holds the
zone's `rule` sections, its forwardings and its policy; `redirect` sections DNAT
in the source zone's prerouting chain (port forwards first, a catch-all DMZ host
last); `masq` zones masquerade, `mtu_fix` zones clamp the MSS. IPv4 only.

Each apply replaces the filter, nat and mangle tables whole (iptables-restore), so
applying twice never doubles a rule. A section with an option this board does not
know is applied without it; a section with a value iptables refuses is left out
and noted, never fatal.
"""
import ipaddress
import re
import shlex
import subprocess

from . import svc, uciconf
from .uciconf import Section

PORT = re.compile(r"^\d{1,5}([:-]\d{1,5})?$")
NAME = re.compile(r"^[A-Za-z0-9_]{1,11}$")            # zone names become chain names
DEVICE = re.compile(r"^[A-Za-z0-9_.:-]{1,15}$")
PROTO = re.compile(r"^[a-z0-9]+$")
PORT_PROTOS = {"tcp", "udp", "udplite", "sctp"}
POLICIES = {"ACCEPT": "ACCEPT", "REJECT": "reject", "DROP": "DROP"}
DIALLED = ("pppoe", "pptp", "l2tp", "3g")
BUILTIN = {"filter": ("INPUT", "FORWARD", "OUTPUT"),
           "nat": ("PREROUTING", "INPUT", "OUTPUT", "POSTROUTING"),
           "mangle": ("PREROUTING", "INPUT", "FORWARD", "OUTPUT", "POSTROUTING")}


class Skip(Exception):
    """A section that cannot be applied."""


class IPv6(Skip):
    """A section for IPv6, which this board's firewall leaves alone."""


def _policy(text, default="REJECT"):
    return POLICIES.get(text.strip().upper(), POLICIES[default])


def devices(net, networks):
    """The devices of the named networks: br-NAME for a bridge, PROTO-NAME for a
    dialled link (pppoe-wan, 3g-Cellu), else the first port."""
    devs = []
    for name in networks:
        sec = net.named(name)
        if sec is None:
            continue
        proto = sec.get("proto").strip()
        if sec.get("type") == "bridge":
            dev = f"br-{name}"
        elif proto in DIALLED:
            dev = f"{proto}-{name}"
        else:
            words = sec.words("ifname")
            dev = words[0] if words else None
        if dev and DEVICE.match(dev) and dev not in devs:
            devs.append(dev)
    return devs


class Zone:
    def __init__(self, sec, net):
        self.name = sec.get("name").strip()
        self.devs = devices(net, sec.words("network") or [self.name])
        self.input = _policy(sec.get("input"))
        self.output = _policy(sec.get("output"))
        self.forward = _policy(sec.get("forward"))
        self.masq = sec.flag("masq")
        self.mtu_fix = sec.flag("mtu_fix")


def _addrs(sec, opt):
    """The IPv4 addresses or networks of an option ([None] when unset)."""
    words = sec.words(opt)
    if not words:
        return [None]
    out = []
    for w in words:
        try:
            n = ipaddress.ip_network(w, strict=False)
        except ValueError:
            raise Skip(f"{opt} '{w}' is not an address")
        if n.version != 4:
            raise IPv6()
        out.append(str(n) if n.prefixlen < 32 else str(n.network_address))
    return out


def _ports(sec, opt):
    words = sec.words(opt)
    for w in words:
        if not PORT.match(w) or not all(0 < int(p) < 65536 for p in re.split("[:-]", w)):
            raise Skip(f"{opt} '{w}' is not a port")
    return [w.replace("-", ":") for w in words]


def _protos(sec, default="tcp udp"):
    words = [w.lower() for w in sec.words("proto")] or default.split()
    if "all" in words or "any" in words or "*" in words:
        return [None]
    for w in words:
        if not PROTO.match(w):
            raise Skip(f"proto '{w}' is not a protocol")
    return words


def _port_match(proto, flag, ports):
    if not ports or proto not in PORT_PROTOS:
        return ""
    if len(ports) == 1:
        return f" --{flag} {ports[0]}"
    return f" -m multiport --{flag}s {','.join(ports)}"


def _matches(sec):
    """The match parts of a rule or redirect section, one per protocol and address."""
    if sec.get("family").strip().lower() in ("ipv6", "inet6"):
        raise IPv6()
    macs = sec.words("src_mac") or [None]
    for m in macs:
        if m is not None and not svc.mac_ok(m):
            raise Skip(f"src_mac '{m}' is not a MAC address")
    src_ips, dest_ips = _addrs(sec, "src_ip"), _addrs(sec, "dest_ip")
    sports, dports = _ports(sec, "src_port"), _ports(sec, "dest_port")
    icmp = sec.words("icmp_type")
    out = []
    for proto in _protos(sec):
        for mac in macs:
            for s in src_ips:
                for d in dest_ips:
                    m = f" -p {proto}" if proto else ""
                    m += f" -s {s}" if s else ""
                    m += f" -d {d}" if d else ""
                    m += f" -m mac --mac-source {mac}" if mac else ""
                    m += _port_match(proto, "sport", sports) + _port_match(proto, "dport", dports)
                    if proto == "icmp" and icmp:
                        out += [m + f" -m icmp --icmp-type {t}" for t in icmp]
                        continue
                    out.append(m)
    return out


class Ruleset:
    def __init__(self, fw, net):
        self.zones = [Zone(s, net) for s in fw.of_type("zone") if NAME.match(s.get("name").strip())]
        self.by_name = {z.name: z for z in self.zones}
        self.defaults = (fw.of_type("defaults") or [Section("defaults", None)])[0]
        self.fw, self.net = fw, net
        self.skipped = []
        # (table, chain, rule text) of the sections: appended one by one if need be.
        self.user = []

    def _zone(self, name):
        z = self.by_name.get(name.strip())
        if z is None:
            raise Skip(f"no zone '{name}'")
        return z

    def _rule(self, sec):
        target = sec.get("target").strip().upper() or "DROP"
        if target not in POLICIES:
            raise Skip(f"target {target}")
        jump = POLICIES[target]
        src, dest = sec.get("src").strip(), sec.get("dest").strip()
        matches = _matches(sec)
        if src and dest:
            chain = "rules_forward" if src == "*" else f"rules_{self._zone(src).name}_forward"
            outs = [""] if dest == "*" else [f" -o {d}" for d in self._zone(dest).devs]
            for m in matches:
                self.user += [("filter", chain, f"{o}{m} -j {jump}") for o in outs]
        elif src:
            chain = "rules_input" if src == "*" else f"rules_{self._zone(src).name}_input"
            self.user += [("filter", chain, f"{m} -j {jump}") for m in matches]
        elif dest:
            chain = "rules_output" if dest == "*" else f"rules_{self._zone(dest).name}_output"
            self.user += [("filter", chain, f"{m} -j {jump}") for m in matches]
        else:
            self.user += [("filter", "rules_output", f"{m} -j {jump}") for m in matches]

    def _redirect(self, sec):
        if (sec.get("target").strip().upper() or "DNAT") != "DNAT":
            raise Skip("only DNAT redirects")
        zone = self._zone(sec.get("src") or "wan")
        to = svc.ipv4(sec.get("dest_ip"))
        if to is None:
            raise Skip("no dest_ip")
        dport = _ports(sec, "dest_port")
        if len(dport) > 1:
            raise Skip("several dest_port")
        view = Section(sec.type, sec.name)
        view.options = {k: v for k, v in sec.options.items() if k not in ("dest_ip", "dest_port")}
        view.options["dest_port"] = sec.options.get("src_dport", "")
        view.options["dest_ip"] = sec.options.get("src_dip", "")
        todest = f"{to}:{dport[0].replace(':', '-')}" if dport else str(to)
        return [("nat", f"zone_{zone.name}_prerouting", f"{m} -j DNAT --to-destination {todest}")
                for m in _matches(view)]

    def build(self):
        for sec in self.fw.of_type("rule"):
            self._section(sec, self._rule)
        forwards, catch_alls = [], []
        for sec in self.fw.of_type("redirect"):
            rules = self._section(sec, self._redirect) or []
            generic = not sec.words("src_dport") and not sec.words("src_port")
            (catch_alls if generic else forwards).extend(rules)
        self.user += forwards + catch_alls

    def _section(self, sec, how):
        if not sec.flag("enabled", True):
            return None
        try:
            return how(sec)
        except IPv6:
            return None
        except Skip as e:
            label = sec.get("name") or sec.name or sec.type
            self.skipped.append(f"{sec.type} '{label}': {e}")
            return None

    # --- iptables-restore text -------------------------------------------------

    def tables(self):
        """Chains, conntrack, zone dispatch and policies of each table: no section's rules."""
        d = self.defaults
        chains = ["reject", "input_rule", "forwarding_rule", "output_rule",
                  "rules_input", "rules_forward", "rules_output"]
        base = {"INPUT": ["-i lo -j ACCEPT"], "FORWARD": [], "OUTPUT": ["-o lo -j ACCEPT"]}
        for chain, user, rules in (("INPUT", "input_rule", "rules_input"),
                                   ("FORWARD", "forwarding_rule", "rules_forward"),
                                   ("OUTPUT", "output_rule", "rules_output")):
            base[chain].append("-m conntrack --ctstate RELATED,ESTABLISHED -j ACCEPT")
            if d.flag("drop_invalid"):
                base[chain].append("-m conntrack --ctstate INVALID -j DROP")
            base[chain] += [f"-j {user}", f"-j {rules}"]
        zones, nat_chains, nat, mangle = [], [], [], []
        for z in self.zones:
            n = z.name
            chains += [f"zone_{n}_{c}" for c in ("input", "forward", "output")]
            chains += [f"rules_{n}_{c}" for c in ("input", "forward", "output")]
            nat_chains += [f"zone_{n}_prerouting", f"zone_{n}_postrouting"]
            for dev in z.devs:
                base["INPUT"].append(f"-i {dev} -j zone_{n}_input")
                base["FORWARD"].append(f"-i {dev} -j zone_{n}_forward")
                base["OUTPUT"].append(f"-o {dev} -j zone_{n}_output")
                nat += [f"-A PREROUTING -i {dev} -j zone_{n}_prerouting",
                        f"-A POSTROUTING -o {dev} -j zone_{n}_postrouting"]
                if z.mtu_fix:
                    mangle.append(f"-A FORWARD -o {dev} -p tcp --tcp-flags SYN,RST SYN "
                                  "-j TCPMSS --clamp-mss-to-pmtu")
            zones += [f"-A zone_{n}_input -j rules_{n}_input",
                      # port redirections to the router itself
                      f"-A zone_{n}_input -m conntrack --ctstate DNAT -j ACCEPT",
                      f"-A zone_{n}_input -j {z.input}",
                      f"-A zone_{n}_output -j rules_{n}_output",
                      f"-A zone_{n}_output -j {z.output}",
                      f"-A zone_{n}_forward -j rules_{n}_forward"]
            for fwd in self.fw.of_type("forwarding"):
                dest = self.by_name.get(fwd.get("dest").strip())
                if fwd.get("src").strip() == n and dest is not None and fwd.flag("enabled", True):
                    zones += [f"-A zone_{n}_forward -o {dev} -j ACCEPT" for dev in dest.devs]
            zones.append(f"-A zone_{n}_forward -m conntrack --ctstate DNAT -j ACCEPT")
            zones += [f"-A zone_{n}_forward -o {dev} -j {z.forward}" for dev in z.devs]
            if z.masq:
                nat.append(f"-A zone_{n}_postrouting -j MASQUERADE")
        base["INPUT"].append(f"-j {_policy(d.get('input'), 'ACCEPT')}")
        base["OUTPUT"].append(f"-j {_policy(d.get('output'), 'ACCEPT')}")
        base["FORWARD"].append(f"-j {_policy(d.get('forward'), 'REJECT')}")

        tables = _open_tables()
        tables["filter"] += [f":{c} - [0:0]" for c in chains]
        tables["filter"] += ["-A reject -p tcp -j REJECT --reject-with tcp-reset",
                             "-A reject -j REJECT --reject-with icmp-port-unreachable"]
        tables["filter"] += [f"-A {chain} {r}" for chain, rules in base.items() for r in rules]
        tables["filter"] += zones
        tables["nat"] += [f":{c} - [0:0]" for c in nat_chains] + nat
        tables["mangle"] += mangle
        return tables

    def text(self, with_sections=True):
        """iptables-restore input: the tables, with every section's rules in its chain."""
        tables = self.tables()
        if with_sections:
            for table, chain, rule in self.user:
                tables[table].append(f"-A {chain}{rule}")
        return _restore_text(tables)


def _open_tables():
    return {t: [f":{c} ACCEPT [0:0]" for c in chains] for t, chains in BUILTIN.items()}


def _restore_text(tables):
    return "".join(f"*{name}\n" + "".join(l + "\n" for l in lines) + "COMMIT\n"
                   for name, lines in tables.items())


def _restore(text):
    return subprocess.run(["iptables-restore", "-w"], input=text, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def apply():
    rs = Ruleset(uciconf.load("firewall"), uciconf.load("network"))
    rs.build()
    r = _restore(rs.text())
    if r.returncode != 0:
        # One section iptables refuses must not take the others down with it.
        _restore(rs.text(with_sections=False))
        for table, chain, rule in rs.user:
            rr = subprocess.run(["iptables", "-w", "-t", table, "-A", chain, *shlex.split(rule)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if rr.returncode != 0:
                rs.skipped.append(f"'{rule.strip()}': {rr.stdout.strip()}")
    for s in rs.skipped:
        svc.note(f"firewall: left out {s}")
    for inc in rs.fw.of_type("include"):
        path = inc.get("path").strip()
        if path and inc.flag("enabled", True) and inc.get("type") in ("", "script"):
            try:
                subprocess.run(["sh", path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass


def stop():
    """Everything open: empty tables, ACCEPT policies."""
    return _restore(_restore_text(_open_tables())).returncode
