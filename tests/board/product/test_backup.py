"""Configuration backup and restore and the firmware details through port 81: the
handlers' refusals, the archive checks (a refused archive changes nothing), and on one
board a restore that gives back the saved router, one a power cut interrupted, and an
upgrade that starts with the factory settings."""
import base64
import hashlib
import io
import tarfile
import urllib.parse

import pytest

EVERY = "for f in /etc/config/*; do echo \"== $f\"; cat \"$f\"; done; cat /etc/TZ 2>/dev/null"


def api(board, opt, function="get", headers=None, **params):
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params},
                                   quote_via=urllib.parse.quote)
    r = board.http("GET", "/?" + query, headers=headers)
    assert r.status == 200
    return r.json()


def login(board):
    assert api(board, "login", "set", name="admin", password="Wt4pz")["error"] == 0


def configuration(board):
    return board.sh(EVERY).stdout


def upload(board, data):
    """Puts data where the front server's upload script puts a backup."""
    board.sh("base64 -d >/tmp/backup.tar", input=base64.b64encode(data).decode(), check=True)


def backup(board):
    reply = api(board, "backup")
    assert reply["error"] == 0
    data = base64.b64decode(reply["archive"])
    assert (reply["size"], reply["sha256"]) == (len(data), hashlib.sha256(data).hexdigest())
    return data


def members(data):
    """{name: bytes} of an archive."""
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        return {m.name: tar.extractfile(m).read() for m in tar.getmembers()}


def archive(files, model=None, extra=()):
    """An archive of {package: bytes} with a right manifest (of model, when given),
    then the extra tarfile members [(TarInfo, bytes)]."""
    out = io.BytesIO()
    manifest = "format=1\nmodel=%s\nfirmware=x\ntime=2026-01-01T00:00:00Z\n" % (model or MODEL)
    for name, text in files.items():
        manifest += f"file={name} {len(text)} {hashlib.sha256(text).hexdigest()}\n"
    with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, text in [("manifest", manifest.encode())] + [
                ("config/" + n, t) for n, t in files.items()]:
            info = tarfile.TarInfo(name)
            info.size = len(text)
            tar.addfile(info, io.BytesIO(text))
        for info, text in extra:
            tar.addfile(info, io.BytesIO(text) if text is not None else None)
    return out.getvalue()


MODEL = "QCA953x-V1.0"


def test_handlers_refuse_without_login_from_other_sites_and_bad_values(module_board):
    board = module_board
    calls = [("backup", "get", {}), ("restore", "get", {}), ("restore", "set", {}),
             ("firmware_check", "get", {}), ("local_firmup", "set", {"keep": "0"})]
    for opt, function, params in calls:
        assert api(board, opt, function, **params)["error"] == 10007, opt
    login(board)
    for opt, function, params in calls:
        reply = api(board, opt, function, headers={"Sec-Fetch-Site": "cross-site"}, **params)
        assert reply["error"] == 10001, opt
        reply = api(board, opt, function, headers={"Origin": "http://evil.example",
                                                   "Host": "192.168.1.1"}, **params)
        assert reply["error"] == 10001, opt
    for opt, function, params in (("backup", "set", {}), ("firmware_check", "set", {}),
                                  ("local_firmup", "set", {"keep": "2"}),
                                  ("local_firmup", "set", {"keep": ""}),
                                  ("local_firmup", "set", {"keep": "yes"})):
        assert api(board, opt, function, **params)["error"] == 10002, (opt, params)
    # Nothing uploaded: refused, with the reason.
    for function in ("get", "set"):
        reply = api(board, "restore", function)
        assert (reply["error"], reply["reason"]) == (10001, "missing")
    board.exec("rm", "-f", "/tmp/tmpFW")
    reply = api(board, "firmware_check")
    assert (reply["error"], reply["errornum"]) == (10011, 1)
    acts = board.actions()
    assert not [a for a in acts if a.startswith(("sysupgrade", "reboot"))], acts


def test_a_refused_archive_changes_nothing_and_says_why(module_board):
    board = module_board
    login(board)
    saved = members(backup(board))
    assert len(saved) == 36 and "manifest" in saved
    packages = {n[len("config/"):]: t for n, t in saved.items() if n != "manifest"}
    # What a restore would give back is the saved configuration, to the byte.
    for name, text in packages.items():
        assert board.read("/etc/config/" + name).encode() == text, name

    board.exec("uci", "set", "system.@system[0].hostname=between", check=True)
    board.exec("uci", "commit", "system", check=True)
    before = configuration(board)

    damaged = bytearray(archive(packages))
    damaged[damaged.find(b"option hostname") + 8] ^= 1
    link = tarfile.TarInfo("config/dhcp")
    link.type, link.linkname = tarfile.SYMTYPE, "/etc/shadow"
    device = tarfile.TarInfo("config/luci")
    device.type = tarfile.CHRTYPE
    outside = tarfile.TarInfo("../etc/passwd")
    outside.size = 3
    unparsable = dict(packages, network=b"config interface 'lan'\n\toption ipaddr '1\n")
    cases = [  # archive, reason, package
        (bytes(damaged), "damaged", "system"),
        (archive(packages, model="Other-V2.0"), "foreign", None),
        (archive(dict(packages, shadow=b"x\n")), "unknown_package", "shadow"),
        (archive(packages, extra=[(link, None)]), "special_file", "config/dhcp"),
        (archive(packages, extra=[(device, None)]), "special_file", "config/luci"),
        (archive(packages, extra=[(outside, b"x\n\n")]), "outside", "../etc/passwd"),
        (archive(dict(packages, system=b"#" * 300_000)), "too_large", "config/system"),
        (archive(packages) + bytes(1024 * 1024), "too_large", None),
        (archive(unparsable), "unparsable", "network"),
        (b"not a backup at all" * 100, "not_backup", None),
    ]
    for n, (data, reason, package) in enumerate(cases):
        upload(board, data)
        for function in ("get", "set") if n < 2 else ("set",):  # a check says the same
            reply = api(board, "restore", function)
            assert (reply["error"], reply["reason"], reply.get("package")) == \
                (10002, reason, package), (reason, function)
        assert not board.exists("/tmp/backup.tar")  # a set removes what it refused
    assert not board.sh("ls -a /etc | grep restore; ls -a /tmp | grep restore").stdout
    assert configuration(board) == before
    acts = board.actions()
    assert not [a for a in acts if a.startswith("reboot")], acts

    # A good one is described by a check, which changes nothing either.
    upload(board, archive(packages))
    reply = api(board, "restore")
    assert reply["error"] == 0
    assert (reply["model"], reply["firmware"], reply["packages"]) == (MODEL, "x", 35)
    assert configuration(board) == before and board.exists("/tmp/backup.tar")


def test_restore_a_cut_restore_and_factory_firmware(board):
    login(board)
    data = backup(board)
    saved = {n[len("config/"):]: t for n, t in members(data).items() if n != "manifest"}
    manifest = members(data)["manifest"].decode()
    assert f"model={MODEL}\n" in manifest and "firmware=brisk-new-v28-p2\n" in manifest
    # The router changes in between: an account, a network, a zone.
    for path in ("system.@system[0].hostname=between", "network.wan.mtu=1400",
                 "wireless.@wifi-iface[0].ssid=Between", "system.@system[0].timezone=EST5"):
        board.exec("uci", "set", path, check=True)
    board.exec("uci", "commit", check=True)
    assert board.read("/etc/config/system").encode() != saved["system"]

    upload(board, data)
    reply = api(board, "restore", "set")
    assert (reply["error"], reply["reboot"]) == (0, 1)
    board.wait_boots(2)
    for name, text in saved.items():
        assert board.read("/etc/config/" + name).encode() == text, name
    assert board.sh("stat -c %a /etc/config/system /etc/config/dhcp").stdout.split() == \
        ["600", "644"]
    assert board.read("/etc/TZ") == "CST-8\n"
    assert not board.exists("/etc/.restore")

    # A restore a power cut interrupted after its switch: the journal written, the new
    # system package moved in, the new network package still waiting beside.
    system = board.read("/etc/config/system").replace("'Router'", "'Restored'")
    network = board.read("/etc/config/network") + "# restored\n"
    board.sh("mkdir -m 700 /etc/.restore", check=True)
    board.write("/etc/config/system", system)
    board.write("/etc/.restore/network", network)
    board.write("/etc/.restore/.journal",
                "system\t/etc/config/system\nnetwork\t/etc/config/network\n")
    board.reboot()
    board.wait_boots(4)  # sysctld completes the switch and starts the router once more
    assert board.read("/etc/config/network") == network
    assert board.read("/etc/config/system") == system
    assert not board.exists("/etc/.restore")

    # The firmware page's details, then an upgrade that starts with factory settings.
    login(board)
    board.exec("fwimage", "make", "/tmp/tmpFW", "-", "brisk-new-v29", check=True)
    reply = api(board, "firmware_check")
    digest, size = board.sh("sha256sum /tmp/tmpFW; wc -c </tmp/tmpFW").stdout.split()[::2]
    assert (reply["error"], reply["version"], reply["sha256"], reply["size"]) == \
        (0, "brisk-new-v29", digest, int(size))
    board.exec("fwimage", "make", "/tmp/tmpFW", check=True)
    assert api(board, "firmware_check")["version"] == ""
    board.ctl("fwverify", "3\n")
    reply = api(board, "firmware_check")
    assert (reply["error"], reply["errornum"], "sha256" in reply) == (10011, 3, False)
    board.ctl("fwverify", "0\n")

    board.exec("uci", "set", "system.@system[0].hostname=kept?", check=True)
    board.exec("uci", "commit", "system", check=True)
    assert api(board, "local_firmup", "set", keep="0")["error"] == 0
    board.wait_action("sysupgrade -n /tmp/tmpFW")
    board.wait_boots(5)
    assert board.sh("diff -r /sim/skel/etc/config /etc/config").returncode == 0
