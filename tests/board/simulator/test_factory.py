"""Checks of the board's factory data files (no board needed: files only).

The factory configuration under sim/rootfs must hold every option that the
translation tables name, "/webs/default.cfg" must restore exactly that
configuration, and the data files that programs parse must keep the layout
those programs rely on.
"""
import pathlib
import re
import shlex

import pytest

REPO = pathlib.Path(__file__).resolve().parents[3]
ROOTFS = REPO / "sim" / "rootfs"
CONFIG_DIR = ROOTFS / "etc" / "config"
TABLES = REPO / "libnvtrans" / "tables.cc"


# --- a tiny reader of the committed UCI format -------------------------------

class Section:
    def __init__(self, stype, name):
        self.type = stype
        self.name = name
        self.options = {}  # name -> str (option) or list of str (list)


def parse_package(text):
    """Sections of a package file as a commit writes it: a blank line, a config
    line, then tab-indented option/list lines."""
    sections = []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        if line == "":
            continue
        words = shlex.split(line)
        if line.startswith("config "):
            assert len(words) in (2, 3), f"line {number}: {line!r}"
            sections.append(Section(words[1], words[2] if len(words) == 3 else None))
            continue
        assert line.startswith("\t") and len(words) == 3, f"line {number}: {line!r}"
        kind, option, value = words
        current = sections[-1].options
        if kind == "option":
            assert option not in current, f"line {number}: {option} twice"
            current[option] = value
        else:
            assert kind == "list", f"line {number}: {line!r}"
            current.setdefault(option, []).append(value)
    return sections


def quote(value):
    return "'" + value.replace("'", "'\\''") + "'"


def serialise(sections):
    out = []
    for sec in sections:
        out.append("\nconfig " + sec.type + (" " + quote(sec.name) if sec.name else "") + "\n")
        for option, value in sec.options.items():
            items = value if isinstance(value, list) else [value]
            kind = "list" if isinstance(value, list) else "option"
            out += [f"\t{kind} {option} {quote(item)}\n" for item in items]
    return "".join(out)


def find_section(sections, ref):
    """A named section, or "@type[N]" (N counts from 0, negative from the end)."""
    m = re.fullmatch(r"@([^\[]+)\[(-?\d+)\]", ref)
    if not m:
        return next((s for s in sections if s.name == ref), None)
    of_type = [s for s in sections if s.type == m.group(1)]
    index = int(m.group(2))
    return of_type[index] if -len(of_type) <= index < len(of_type) else None


def lookup(packages, path):
    package, section, option = path.split(".")
    sec = find_section(packages.get(package, []), section)
    return None if sec is None else sec.options.get(option)


def as_nvram_text(value):
    """What a restore line must hold to give the option its factory value: a
    list becomes its items joined by blanks (restored as one string)."""
    return " ".join(value) if isinstance(value, list) else value


def load_packages():
    return {p.name: parse_package(p.read_text()) for p in CONFIG_DIR.iterdir()}


def load_rows():
    """(block, name, path) of every translation row, in table order, from the
    table source (one row per line under a "// Block N:" heading)."""
    rows, block = [], None
    for line in TABLES.read_text().splitlines():
        m = re.match(r"\s*// Block (\d+):", line)
        if m:
            block = int(m.group(1))
            continue
        m = re.search(r'\{"([^"]*)",\s*"([^"]+)"\}', line)
        if m:
            rows.append((block, m.group(1), m.group(2)))
    return rows


def resolved_names(rows):
    """Each nvram name with the path of the first table that holds it, the
    order in which programs search the tables."""
    first = {}
    for block, name, path in sorted(rows, key=lambda r: r[0]):
        if name and name not in first:
            first[name] = path
    return first


def read_defaults(path):
    lines = path.read_bytes().decode("ascii").split("\n")
    assert "Default" in lines, "no header line"
    entries = []
    for line in lines[lines.index("Default") + 1:]:
        if line == "" or line.startswith("#"):
            continue
        name, sep, value = line.partition("=")
        assert sep, f"line without '=': {line!r}"
        entries.append((name, value))
    return entries


@pytest.fixture(scope="module")
def packages():
    return load_packages()


@pytest.fixture(scope="module")
def rows():
    found = load_rows()
    assert found, f"no translation rows read from {TABLES}"
    return found


# --- package files ------------------------------------------------------------

def test_every_table_package_has_a_file_written_as_a_commit_writes_it(rows):
    wanted = {path.split(".")[0] for _, _, path in rows}
    assert len(wanted) == 35
    assert {p.name for p in CONFIG_DIR.iterdir()} == wanted
    for name in wanted:
        text = (CONFIG_DIR / name).read_text()
        assert serialise(parse_package(text)) == text, name


def test_every_translation_row_reaches_an_option(packages, rows):
    missing = [(block, name, path) for block, name, path in rows
               if lookup(packages, path) is None]
    assert missing == []


def test_sections_that_commands_address_by_name_are_the_indexed_ones(packages):
    # The wizard, the WISP page and the WPS tool write the 2.4 GHz access point
    # and client by name, the tables read them by index: both must meet.
    wireless = packages["wireless"]
    assert find_section(wireless, "@wifi-iface[0]").name == "default_radio0"
    assert find_section(wireless, "@wifi-iface[1]").name == "default_wisp_radio0"
    # Port forwarding rule k is @redirect[k+1]: exactly two redirects ship.
    assert len([s for s in packages["firewall"] if s.type == "redirect"]) == 2


FACTORY_STATE = [
    # path, value, why it matters
    ("system.@system[0].workmode", "router", "work mode code 1"),
    ("network.wan.proto", "dhcp", "WAN mode code 1"),
    ("network.lan.ipaddr", "192.168.1.1", "the board's br-lan address"),
    ("wireless.@wifi-iface[1].disabled", "1", "WISP client off"),
    ("wireless.@wifi-iface[1].mode", "disabled", "'sta' would move the WAN to mywisp1"),
    ("wireless.iffacewisp_5G.mode", "disabled", "'sta' would move the WAN to mytt2"),
    ("network.Cellu.disabled", "1", "cellular uplink off"),
    ("system.@system[0].isconfig", "0", "wizard not yet run"),
    ("system.@system[0].langtype", "0", "English"),
    ("dhcp.lan.start", "100", "pool start"),
    ("dhcp.lan.limit", "150", "pool size"),
]


@pytest.mark.parametrize("path,value,why", FACTORY_STATE)
def test_factory_state_other_programs_rely_on(packages, path, value, why):
    assert lookup(packages, path) == value, why


def test_derived_addresses_follow_the_lan_address(packages):
    lan = lookup(packages, "network.lan.ipaddr")
    prefix = lan.rsplit(".", 1)[0] + "."
    start = int(lookup(packages, "dhcp.lan.start"))
    limit = int(lookup(packages, "dhcp.lan.limit"))
    assert lookup(packages, "dhcp.lan.startip") == prefix + str(start)
    assert lookup(packages, "dhcp.lan.endip") == prefix + str(start + limit - 1)
    assert lookup(packages, "firewall.@redirect[1].dest_ip") == lan


# --- defaults file ------------------------------------------------------------

def test_defaults_restore_the_factory_configuration(packages, rows):
    path = ROOTFS / "webs" / "default.cfg"
    assert b"\r" not in path.read_bytes()
    entries = read_defaults(path)
    names = [name for name, _ in entries]
    assert sorted(set(names)) == sorted(names), "a name is listed twice"
    expected = {name: as_nvram_text(lookup(packages, p))
                for name, p in resolved_names(rows).items()}
    assert dict(entries) == expected


def test_defaults_hold_the_shipped_account(packages):
    entries = dict(read_defaults(ROOTFS / "webs" / "default.cfg"))
    assert (entries["Login"], entries["Password"]) == ("admin", "Wt4pz")


# --- other data files -----------------------------------------------------------

def test_manufacturer_names_start_at_the_nineteenth_character():
    lines = (ROOTFS / "etc" / "BrandInfo").read_text().splitlines()
    assert lines
    for line in lines:
        assert re.fullmatch(r"[0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2}", line[:8]), line
        assert len(line) > 18 and line[17] in " \t" and line[18] not in " \t", line


def test_leases_name_known_manufacturers_inside_the_pool(packages):
    brands = {line[:8].lower() for line in
              (ROOTFS / "etc" / "BrandInfo").read_text().splitlines()}
    start = int(lookup(packages, "dhcp.lan.start"))
    limit = int(lookup(packages, "dhcp.lan.limit"))
    leases = (ROOTFS / "tmp" / "dhcp.leases").read_text().splitlines()
    assert leases
    for lease in leases:
        expiry, mac, ip, host, client_id = lease.split(" ")
        assert int(expiry) > 0 and host
        assert mac.replace(":", "-")[:8].lower() in brands, lease
        assert start <= int(ip.rsplit(".", 1)[1]) < start + limit, lease


def test_resolver_file_names_the_wan_block():
    lines = (ROOTFS / "var" / "resolv.conf.auto").read_text().splitlines()
    wan = lines.index("# Interface wan")
    servers = [l.split()[1] for l in lines[wan + 1:] if l.startswith("nameserver")]
    assert len(servers) >= 2


MODEM_FILES = ["moduleinfo", "imeivalue", "dial3gsignal", "simstatusvalue", "dial3gprovider"]


@pytest.mark.parametrize("name", MODEM_FILES)
def test_modem_files_are_one_line_without_line_end(name):
    # Readers compare the whole line ("None", the model name) exactly, so a
    # trailing line feed would make every comparison fail.
    text = (ROOTFS / "var" / "usbmodem" / name).read_text()
    assert text and "\n" not in text
