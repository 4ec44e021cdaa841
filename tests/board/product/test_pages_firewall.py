"""The firewall pages of webapid end to end: the rule lists as the pages show
them, adding, editing and deleting rules (the nvram list, its counter and the
firewall's UCI sections), the DMZ host and remote management."""
import shlex

import pytest

from pages import (HOSTILE_FIELD, api, assert_hostile_ran_nothing, call, login, messages,
                   staged, uci_get, wait_message)
from traffic import PROVIDER, connect, serve


class List:
    def __init__(self, key, option, message, fields, section):
        self.key, self.option, self.message = key, option, message
        self.fields = fields      # value parameters in stored order
        self.section = section    # UCI options of a rule: rule params -> {option: value}

    def stored(self, board):
        """(counter, rule string) as the page keeps them (no rules: no option)."""
        return (uci_get(board, f"firewall.@defaults[0].{self.option}num"),
                uci_get(board, f"firewall.@defaults[0].{self.option}rules") or "")

    def store(self, board, num, rules):
        board.exec("uci", "set", f"firewall.@defaults[0].{self.option}num={num}", check=True)
        board.exec("uci", "set", f"firewall.@defaults[0].{self.option}rules={rules}", check=True)
        board.exec("uci", "commit", "firewall", check=True)

    def text(self, index, rule):
        return ",".join([str(index), rule["enable"], *(rule[f] for f in self.fields),
                         rule["name"]])


def proto(code):
    return {"0": "tcp", "1": "udp"}.get(code, "tcp udp")


FILTER = {"target": "REJECT", "src": "lan", "dest": "wan"}
LISTS = {
    "portforward": List("portforward", "forward", 803,
                        ["extport", "intport", "intaddress", "protocol"],
                        lambda r: {"target": "DNAT", "src": "wan", "dest": "lan",
                                   "proto": proto(r["protocol"]), "src_dport": r["extport"],
                                   "dest_ip": r["intaddress"], "dest_port": r["intport"],
                                   "name": r["name"], "enabled": r["enable"]}),
    "dportfilter": List("dportfilter", "dportfilter", 806, ["startport", "endport", "protocol"],
                        lambda r: {**FILTER, "proto": proto(r["protocol"]),
                                   "dest_port": f"{r['startport']}:{r['endport']}",
                                   "name": r["name"], "enabled": r["enable"]}),
    "sipfilter": List("sipfilter", "sipfilter", 807, ["ip", "protocol"],
                      lambda r: {**FILTER, "proto": proto(r["protocol"]), "src_ip": r["ip"],
                                 "name": r["name"], "enabled": r["enable"]}),
    "smacfilter": List("smacfilter", "smacfilter", 808, ["mac"],
                       lambda r: {**FILTER, "src_mac": r["mac"], "name": r["name"],
                                  "enabled": r["enable"]}),
    "urlfilter": List("urlfilter", "urlfilter", 809, ["url"], None),
}

# Three rules per list (the third with a name of shell characters where it fits) and
# the replacement of the first.
RULES = {
    "portforward": [
        {"name": "web", "enable": "1", "extport": "8080", "intport": "80", "protocol": "0",
         "intaddress": "192.168.1.10"},
        {"name": "dns", "enable": "0", "extport": "53", "intport": "5353", "protocol": "1",
         "intaddress": "192.168.1.11"},
        {"name": "a'b $(x)", "enable": "1", "extport": "2000", "intport": "2000",
         "protocol": "2", "intaddress": "192.168.1.12"},
        {"name": "ssh", "enable": "1", "extport": "2222", "intport": "22", "protocol": "2",
         "intaddress": "192.168.1.20"},
    ],
    "dportfilter": [
        {"name": "smtp", "enable": "1", "startport": "25", "endport": "25", "protocol": "0"},
        {"name": "games", "enable": "1", "startport": "27000", "endport": "27100",
         "protocol": "1"},
        {"name": "`id`|x", "enable": "0", "startport": "1", "endport": "65535", "protocol": "2"},
        {"name": "irc", "enable": "0", "startport": "6660", "endport": "6669", "protocol": "0"},
    ],
    "sipfilter": [
        {"name": "kid", "enable": "1", "ip": "192.168.1.100", "protocol": "2"},
        {"name": "tv", "enable": "0", "ip": "192.168.1.101", "protocol": "0"},
        # "3,1,192.168.1.100,0," and the name make a rule of exactly 63 characters.
        {"name": HOSTILE_FIELD, "enable": "1", "ip": "192.168.1.100", "protocol": "0"},
        {"name": "guest", "enable": "1", "ip": "192.168.1.150", "protocol": "1"},
    ],
    "smacfilter": [
        {"name": "phone", "enable": "1", "mac": "00:1a:2B:3c:4D:5e"},
        {"name": "tablet", "enable": "1", "mac": "AA:BB:CC:DD:EE:01"},
        {"name": "$(date -s pw)", "enable": "0", "mac": "AA:BB:CC:DD:EE:02"},
        {"name": "laptop", "enable": "0", "mac": "AA:BB:CC:DD:EE:03"},
    ],
    "urlfilter": [
        {"name": "news", "enable": "1", "url": "news.example.com"},
        {"name": "shop", "enable": "0", "url": "shop.example.com/x?a=1"},
        {"name": "q", "enable": "1", "url": "$(date -s pw)`x`|&>/etc/pwned"},
        {"name": "video", "enable": "1", "url": "video.example.com"},
    ],
}


def firewall_sections(board):
    """`uci show firewall` as {section: {option: value}}; a value spanning lines is None."""
    out = {}
    for line in board.exec("uci", "show", "firewall", check=True).stdout.splitlines():
        if not line.startswith("firewall."):
            continue  # the rest of a value spanning lines
        path, _, value = line.partition("=")
        parts = path.split(".")
        if len(parts) == 2:
            out[parts[1]] = {}
        elif len(parts) == 3 and parts[1] in out:
            try:
                out[parts[1]][parts[2]] = shlex.split(value)[0] if value != "''" else ""
            except ValueError:  # a value spanning lines
                out[parts[1]][parts[2]] = None
    return out


def rule_sections(board, lst):
    """The UCI sections of a list's rules, in rule order."""
    sections = firewall_sections(board)
    if lst.key == "portforward":
        return [sections[f"@redirect[{i}]"] for i in range(2, 40) if f"@redirect[{i}]" in sections]
    return [sections[f"{lst.option}{i}"] for i in range(0, 40) if f"{lst.option}{i}" in sections]


def listed(lst, index, rule):
    """A rule as the list page shows it (member order: index, name, fields, enable)."""
    out = [("index", index), ("name", rule["name"])]
    for f in lst.fields:
        out.append((f, rule[f] if f in ("intaddress", "ip", "mac", "url") else int(rule[f])))
    return out + [("enable", int(rule["enable"]))]


def check_list(board, lst, rules):
    """Stored list, list page and UCI sections all hold exactly `rules`, numbered 1..n."""
    text = ";".join(lst.text(i + 1, r) for i, r in enumerate(rules))
    assert lst.stored(board) == (str(len(rules)), text)
    reply = call(board, f"{lst.key}_list", "get")
    assert reply[3:] == [("num", len(rules)),
                         ("list", [listed(lst, i + 1, r) for i, r in enumerate(rules)]),
                         ("error", 0)]
    if lst.section is None:
        assert not [s for s in firewall_sections(board) if lst.key in s]
    else:
        expected = [lst.section(r) for r in rules]
        for sec in expected:
            if "\n" in sec["name"]:
                sec["name"] = None  # compared whole with `uci get` by the caller
        assert rule_sections(board, lst) == expected
    assert staged(board) == ""


def settled_messages(board):
    """The messages sysctld has received, once none waits in its queue."""
    def drained():
        lines = board.exec("ipcs", "-q", check=True).stdout.splitlines()
        return all(line.split()[-1] == "0" for line in lines if line.startswith("0x"))
    board.wait_for(drained, 30, "an empty message queue")
    return messages(board)


def edit(board, lst, **params):
    return call(board, f"{lst.key}_conf", **params)[3:]


OK = [("reboot", 1), ("error", 0)]


def test_pages_refused_without_login(board):
    for lst in LISTS.values():
        assert api(board, f"{lst.key}_list", "get")["error"] == 10007
        assert api(board, f"{lst.key}_conf", act="add", **RULES[lst.key][0])["error"] == 10007
    for opt in ("dmz_conf", "webrm_conf"):
        assert api(board, opt, enable="1")["error"] == 10007
        assert api(board, opt, "get")["error"] == 10007
    assert staged(board) == "" and messages(board) == []


@pytest.mark.parametrize("key", LISTS)
def test_add_edit_delete(module_board, key):
    board, lst = module_board, LISTS[key]
    r1, r2, r3, r1b = RULES[key]
    login(board)
    redirects = {s: o for s, o in firewall_sections(board).items() if s in ("@redirect[0]",
                                                                             "@redirect[1]")}
    check_list(board, lst, [])

    for n, rule in enumerate((r1, r2, r3), 1):
        before = messages(board).count(lst.message)
        assert edit(board, lst, act="add", **rule) == OK
        board.wait_for(lambda: messages(board).count(lst.message) > before)
        check_list(board, lst, [r1, r2, r3][:n])
    board.wait_action("firewall restart")

    assert edit(board, lst, act="edit", index="1", **r1b) == OK
    check_list(board, lst, [r1b, r2, r3])
    # Rule 2 of 3 goes: for the filters every section is dropped and sections 0
    # and 1 are made again from rules 1 and 3.
    assert edit(board, lst, act="delete", index="2") == OK
    check_list(board, lst, [r1b, r3])
    assert edit(board, lst, act="del", index="1") == OK
    check_list(board, lst, [r3])
    if HOSTILE_FIELD in r3["name"]:
        assert uci_get(board, f"firewall.{lst.option}0.name") == HOSTILE_FIELD
    assert edit(board, lst, act="del", index="1") == OK
    check_list(board, lst, [])
    # The DMZ host and remote management keep their redirect sections.
    assert {s: o for s, o in firewall_sections(board).items()
            if s in ("@redirect[0]", "@redirect[1]")} == redirects
    assert_hostile_ran_nothing(board)


def test_list_pages_show_only_well_formed_rules(module_board):
    board = module_board
    login(board)
    fwd, smac, dport, url = (LISTS[k] for k in ("portforward", "smacfilter", "dportfilter",
                                                "urlfilter"))
    long_name = "n" * 36  # "4,0,21,2121,10.0.0.9,2," is 23 characters: 59 with the name
    fwd.store(board, 2, "1,1,8080,80,192.168.1.10,0,web;2,1,0,80,1.1.1.1,0,zero;"
                        "3,1,80,65536,1.1.1.1,1,big;4,0,21,2121,10.0.0.9,2," + long_name + "XXXXX;"
                        "5,1,80,80,1.1.1.1")
    # The function is not consulted: any call reports the list.
    for function in ("get", "set"):
        assert call(board, "portforward_list", function)[3:] == [
            ("num", 2),
            ("list", [[("index", 1), ("name", "web"), ("extport", 8080), ("intport", 80),
                       ("intaddress", "192.168.1.10"), ("protocol", 0), ("enable", 1)],
                      [("index", 4), ("name", long_name + "XXXX"), ("extport", 21),
                       ("intport", 2121), ("intaddress", "10.0.0.9"), ("protocol", 2),
                       ("enable", 0)]]),
            ("error", 0)]

    smac.store(board, 1, "1,1,00:11:22:33:44:55,my,mac")
    assert api(board, "smacfilter_list", "get")["list"] == [
        [("index", 1), ("name", "my"), ("mac", "00:11:22:33:44:55"), ("enable", 1)]]
    # A rule cut before its last field is not listed.
    url.store(board, 1, "1,1," + "u" * 70 + ",name;2,1,short.example,n")
    assert api(board, "urlfilter_list", "get")["list"] == [
        [("index", 2), ("name", "n"), ("url", "short.example"), ("enable", 1)]]
    # A counter of 0 lists nothing, whatever the string holds.
    dport.store(board, 0, "1,1,25,25,0,smtp")
    assert call(board, "dportfilter_list", "get")[3:] == [("num", 0), ("list", []), ("error", 0)]


@pytest.mark.parametrize("act, params", [
    ("add", {**RULES["portforward"][0], "extport": "0"}),
    ("add", {**RULES["portforward"][0], "intport": "65536"}),
    ("add", {**RULES["portforward"][0], "extport": "http"}),
    ("add", {**RULES["portforward"][0], "intaddress": "192.168.1"}),
    ("add", {**RULES["portforward"][0], "intaddress": "1.2.3.4;reboot"}),
    ("add", {**RULES["portforward"][0], "protocol": "tcp"}),
    ("add", {**RULES["portforward"][0], "enable": "yes"}),
    ("add", {**RULES["portforward"][0], "name": "n" * 37}),    # rule of 64 characters
    ("add", {**RULES["portforward"][0], "name": "a,b"}),
    # A separator in a field cannot make a second rule.
    ("add", {**RULES["portforward"][0], "name": "x;2,1,22,22,192.168.1.66,0,evil"}),
    ("add", {**RULES["portforward"][0], "intaddress": None}),
    ("add", {**RULES["portforward"][0], "name": None}),
    ("ad", RULES["portforward"][0]),
    ("edit", RULES["portforward"][0]),                          # no index
    ("edit", {**RULES["portforward"][0], "index": "2"}),        # names no rule
    ("edit", {**RULES["portforward"][0], "index": "0"}),
    ("edit", {**RULES["portforward"][0], "index": "1", "extport": "0"}),
    ("del", {"index": "2"}),
    ("del", {"index": "x"}),
    ("del", {}),
])
def test_rejected_edit_changes_nothing(module_board, act, params):
    board, lst = module_board, LISTS["portforward"]
    login(board)
    lst.store(board, 1, "1,1,21,21,192.168.1.5,0,ftp")
    before = (lst.stored(board), firewall_sections(board), settled_messages(board))
    assert edit(board, lst, act=act, **params) == [("error", 10002)]
    assert (lst.stored(board), firewall_sections(board), settled_messages(board)) == before
    assert staged(board) == ""


def test_act_and_function(module_board):
    board, lst = module_board, LISTS["urlfilter"]
    login(board)
    lst.store(board, 0, "")
    assert call(board, "urlfilter_conf", act="add", **RULES["urlfilter"][0])[3:] == OK
    assert call(board, "urlfilter_conf", **RULES["urlfilter"][0])[3:] == [("error", 10001)]
    assert call(board, "urlfilter_conf", "get", act="add",
                **RULES["urlfilter"][0])[3:] == [("error", 10002)]
    assert call(board, "urlfilter_conf", act="editing", index="1",
                **RULES["urlfilter"][1])[3:] == OK
    check_list(board, lst, [RULES["urlfilter"][1]])


def test_start_port_0_and_an_inconsistent_list(module_board):
    board, lst = module_board, LISTS["dportfilter"]
    login(board)
    lst.store(board, 1, "1,1,25,25,0,smtp")
    # A start port of 0 would store a rule no reader lists: refused.
    assert edit(board, lst, act="add", name="x", enable="1", startport="0", endport="80",
                protocol="0") == [("error", 10002)]
    assert lst.stored(board) == ("1", "1,1,25,25,0,smtp")

    # A counter that disagrees with the rules found blocks every action.
    lst.store(board, 2, "1,1,25,25,0,smtp;2,1,0,80,0,x")
    before = settled_messages(board)
    for params in ({"act": "add", **RULES["dportfilter"][0]},
                   {"act": "edit", "index": "1", **RULES["dportfilter"][0]},
                   {"act": "del", "index": "1"}):
        assert edit(board, lst, **params) == [("error", 10001)]
    assert lst.stored(board) == ("2", "1,1,25,25,0,smtp;2,1,0,80,0,x")
    assert settled_messages(board) == before and staged(board) == ""


def test_edit_renumbers_and_add_keeps_text_beside_the_rules(module_board):
    board, lst = module_board, LISTS["urlfilter"]
    login(board)
    lst.store(board, 2, "5,1,a.example,a;junk;3,0,b.example,b")
    assert edit(board, lst, act="add", name="c", enable="1", url="c.example") == OK
    assert lst.stored(board) == ("3", "5,1,a.example,a;junk;3,0,b.example,b;3,1,c.example,c")
    assert edit(board, lst, act="edit", index="2", name="B", enable="1", url="b.example") == OK
    assert lst.stored(board) == ("3", "1,1,a.example,a;2,1,b.example,B;3,1,c.example,c")


def test_list_size_limits(module_board):
    board, lst = module_board, LISTS["urlfilter"]
    login(board)
    twenty = ";".join(f"{i},1,u{i},n" for i in range(1, 21))
    lst.store(board, 20, twenty)
    assert edit(board, lst, act="add", name="n", enable="1", url="u21") == [("error", 10002)]
    assert lst.stored(board) == ("20", twenty)
    assert edit(board, lst, act="del", index="20") == OK
    assert lst.stored(board)[0] == "19"

    # A list the platform could not read back whole (511 characters) is refused.
    rules = [f"{i},1,{'u' * 20},{'n' * 5}" for i in range(1, 16)]
    lst.store(board, 15, ";".join(rules))
    rule = {"name": "n" * 30, "enable": "1", "url": "u" * 20}
    assert len(";".join(rules)) + len(lst.text(16, rule)) + 1 > 511
    assert edit(board, lst, act="add", **rule) == [("error", 10002)]
    assert edit(board, lst, act="add", **{**rule, "name": "n" * 10}) == OK
    assert len(lst.stored(board)[1]) <= 511 and lst.stored(board)[0] == "16"


def test_dmz_and_remote_management(board):
    login(board)
    assert call(board, "dmz_conf", "get")[3:] == [("enable", 0), ("ip", " "), ("error", 0)]
    assert call(board, "webrm_conf", "get")[3:] == [("enable", 0), ("port", "8080"),
                                                    ("error", 0)]
    for opt in ("dmz_conf", "webrm_conf"):
        assert call(board, opt, ip="1.2.3.4", port="1")[3:] == [("error", 10002)]
    assert api(board, "dmz_conf", enable="1", ip="1" * 32)["error"] == 10002
    assert staged(board) == "" and messages(board) == []

    assert call(board, "dmz_conf", enable="1", ip="192.168.1.50")[3:] == OK
    wait_message(board, 804)
    board.wait_action("firewall restart")
    assert (uci_get(board, "firewall.@redirect[0].enabled"),
            uci_get(board, "firewall.@redirect[0].dest_ip")) == ("1", "192.168.1.50")
    assert api(board, "dmz_conf", enable="0")["error"] == 0
    assert api(board, "dmz_conf", "get")["ip"] == "192.168.1.50"
    assert api(board, "dmz_conf", enable="1")["error"] == 0  # on again with the stored host
    reply = api(board, "dmz_conf", "get")
    assert (reply["enable"], reply["ip"]) == (1, "192.168.1.50")

    board.exec("uci", "set", "network.lan.ipaddr=192.168.1.254", check=True)
    assert call(board, "webrm_conf", enable="1", port="8443")[3:] == OK
    wait_message(board, 805)
    for option, value in (("enabled", "1"), ("src_dport", "8443"), ("dest_ip", "192.168.1.254")):
        assert uci_get(board, f"firewall.@redirect[1].{option}") == value, option
    assert api(board, "webrm_conf", enable="0")["error"] == 0
    assert (uci_get(board, "firewall.@redirect[1].enabled"),
            uci_get(board, "firewall.@redirect[1].src_dport")) == ("0", "8443")


def test_failed_commit_is_refused_without_message(board):
    login(board)
    board.sh("mount --bind /etc/config /etc/config && mount -o remount,ro,bind /etc/config",
             check=True)
    try:
        for opt, params in (("portforward_conf", {"act": "add", **RULES["portforward"][0]}),
                            ("urlfilter_conf", {"act": "add", **RULES["urlfilter"][0]}),
                            # values that change: a write of what is stored stages nothing
                            ("dmz_conf", {"enable": "1"}),
                            ("webrm_conf", {"enable": "1", "port": "8443"}),
                            ("ddnsv4_conf", {"enable": "1", "domain": "new.example.org"}),
                            ("ntp_conf", {"zonevalue": "1"})):
            assert call(board, opt, **params)[3:] == [("error", 10001)], opt
    finally:
        board.exec("umount", "/etc/config", check=True)
    assert messages(board) == []


# --- effect on real packets (hosts beside the board) ---------------------------------


def wait_connect(board, host, addr, port, answer):
    """Waits until a connection gets `answer` (the firewall restarts after the page replied)."""
    board.wait_for(lambda: connect(board, host, addr, port) == answer, 20,
                   f"{answer!r} from {addr}:{port} on the {host} host")


def test_port_forward_carries_a_connection_to_the_lan_host(board):
    board.wait_wan()
    host = board.lan_lease().split("/")[0]
    serve(board, "lan", 8000)
    login(board)
    assert connect(board, "wan", "10.0.0.2", 8080) == "ConnectionRefusedError"

    rule = {"name": "web", "enable": "1", "extport": "8080", "intport": "8000",
            "protocol": "0", "intaddress": host}
    assert edit(board, LISTS["portforward"], act="add", **rule) == OK
    wait_connect(board, "wan", "10.0.0.2", 8080, f"hello {PROVIDER}")
    assert connect(board, "wan", "10.0.0.2", 8000) == "ConnectionRefusedError"

    # Switched off by an edit, then deleted: the port is closed again.
    assert edit(board, LISTS["portforward"], act="edit", index="1",
                **{**rule, "enable": "0"}) == OK
    wait_connect(board, "wan", "10.0.0.2", 8080, "ConnectionRefusedError")
    assert edit(board, LISTS["portforward"], act="edit", index="1", **rule) == OK
    wait_connect(board, "wan", "10.0.0.2", 8080, f"hello {PROVIDER}")
    assert edit(board, LISTS["portforward"], act="del", index="1") == OK
    wait_connect(board, "wan", "10.0.0.2", 8080, "ConnectionRefusedError")


def test_source_filters_stop_the_lan_host(board):
    board.wait_wan()
    ip = board.lan_lease().split("/")[0]
    mac = board.exec("cat", "/sys/class/net/eth0/address", host="lan").stdout.strip()
    serve(board, "wan", 9000)
    login(board)
    assert connect(board, "lan", PROVIDER, 9000) == "hello 10.0.0.2"

    for key, rule in (("sipfilter", {"ip": ip, "protocol": "0"}),
                      ("smacfilter", {"mac": mac.upper()})):
        assert edit(board, LISTS[key], act="add", name="kid", enable="1", **rule) == OK
        wait_connect(board, "lan", PROVIDER, 9000, "ConnectionRefusedError")
        assert edit(board, LISTS[key], act="del", index="1") == OK
        wait_connect(board, "lan", PROVIDER, 9000, "hello 10.0.0.2")
