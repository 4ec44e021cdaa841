"""The simulated board itself: namespaces, network, relay, reboot, tools, clean-up."""
import os
import re
import socket
import struct
import subprocess
import time
import zlib
from pathlib import Path

import pytest
from conftest import REPO, Board, BoardError, free_port, start_board

BOARD = [str(REPO / "sim" / "board")]
PAGE = "/?opt=mininfo&fname=x&function=get"  # answered without login


def host_snapshot(state):
    """What a board could leave on the host: mounts, processes, links, queues."""
    mounts = [l for l in Path("/proc/self/mountinfo").read_text().splitlines() if str(state) in l]
    procs = []
    for p in Path("/proc").iterdir():
        try:
            if p.name.isdigit() and str(state).encode() in (p / "cmdline").read_bytes():
                procs.append(p.name)
        except OSError:
            pass
    links = subprocess.run(["ip", "-br", "link"], capture_output=True, text=True).stdout
    queues = subprocess.run(["ipcs", "-q"], capture_output=True, text=True).stdout
    return mounts, procs, links, queues


def make_queue(b):
    """Creates a message queue inside board b; returns its key as ipcs prints it."""
    qid = b.exec("ipcmk", "-Q").stdout.split(":")[-1].strip()
    for line in b.exec("ipcs", "-q").stdout.splitlines():
        f = line.split()
        if len(f) > 1 and f[1] == qid:
            return f[0]
    raise AssertionError("ipcmk made no queue")


def test_interfaces_macs_and_addresses(module_board):
    b = module_board
    addrs = {l.split()[0]: l.split()[2:] for l in b.exec("ip", "-br", "-4", "addr").stdout.splitlines()}
    assert addrs["br-lan"] == ["192.168.1.1/24", "192.168.1.100/32"]
    assert addrs["eth1"] == ["10.0.0.2/24"]
    assert addrs["lo"] == ["127.0.0.1/8"]
    macs = {l.split()[0]: l.split()[2] for l in b.exec("ip", "-br", "link").stdout.splitlines()}
    assert set(macs) >= {"eth0", "eth1", "wlan0", "wlan1", "br-lan", "wifi1"}
    assert re.fullmatch(r"00:aa:bb:[0-9a-f]{2}:[0-9a-f]{2}:10", macs["wlan0"])
    assert macs["br-lan"] == macs["eth0"]
    assert len({macs["eth0"], macs["eth1"], macs["wlan0"], macs["wlan1"]}) == 4
    assert "default via 10.0.0.1 dev eth1" in b.exec("ip", "route").stdout
    members = b.exec("brctl", "show").stdout.split()
    assert {"eth0", "wlan0", "wlan1"} <= set(members) and "eth1" not in members
    assert b.read("/sys/class/net/wifi1/address").strip() == macs["wifi1"]


def test_interfaces_carry_the_factory_macs(module_board):
    """What macwriter wrote to "art" (and the Factory copies) is what the
    interfaces carry, so the flash readers and the interfaces agree."""
    flash = module_board.state / "flash" / "dev"
    art, factory = (flash / "mtd2").read_bytes(), (flash / "mtd6").read_bytes()
    at = lambda image, offset: image[offset:offset + 6].hex(":")
    want = {"wlan0": at(art, 0x1002), "wifi0": at(art, 0x1002), "eth1": at(art, 0x0006),
            "eth0": at(art, 0x0000), "br-lan": at(art, 0x0000),
            "wlan1": at(art, 0x5002), "wifi1": at(art, 0x5002)}
    got = {name: module_board.read(f"/sys/class/net/{name}/address").strip() for name in want}
    assert got == want
    assert at(factory, 4) == got["wlan0"] and at(factory, 46) == got["eth1"]


def test_5g_switched_off_by_control_file(tmp_path):
    (tmp_path / "sim" / "ctl").mkdir(parents=True)
    (tmp_path / "sim" / "ctl" / "has_5g").write_text("0\n")
    b = start_board(tmp_path)
    try:
        assert not b.exists("/sys/class/net/wifi1/address")
        assert b.exists("/sys/class/net/wlan0")
    finally:
        b.stop()


def test_board_filesystem(module_board):
    b = module_board
    assert b.exists("/webs/default.cfg") and b.exists("/etc/config/network")
    assert b.exists("/etc/passwd")  # the host's /etc shows through
    assert b.exec("sh", "-c", "echo $BOARD_ROOT").stdout == "/board\n"
    mtd = b.read("/board/proc/mtd").splitlines()
    assert mtd[0] == "dev:    size   erasesize  name"
    assert 'mtd2: 00010000 00010000 "art"' in mtd and 'mtd6: 00010000 00010000 "Factory"' in mtd
    assert b.exec("cmp", "-n", "65536", "/board/dev/mtd6", "/dev/null").returncode != 0
    for path in ("/tmp/sim-inside", "/etc/sim-inside", "/var/sim-inside"):
        b.write(path, "x")
        assert not Path(path).exists(), path
    assert not Path("/webs").exists()
    # The repository keeps its host path inside.
    assert b.exists(str(REPO / "sim" / "board"))


def test_exec_passes_status_streams_and_argv(module_board):
    b = module_board
    for script, status in (("exit 0", 0), ("exit 3", 3), ("kill -9 $$", -9)):
        assert b.exec("sh", "-c", script).returncode == status, script
    assert b.exec("no-such-program").returncode == 127
    r = b.exec("sh", "-c", 'cat; echo "$#:$1" >&2', "sh", "a 'b' $c;d", input="in\n")
    assert (r.stdout, r.stderr) == ("in\n", "1:a 'b' $c;d\n")
    r = subprocess.run(BOARD + ["exec", "--state", str(b.state), "printf", "%s|", "x y", "*"],
                       capture_output=True, text=True)
    assert (r.returncode, r.stdout) == (0, "x y|*|")


def test_privileges_clock_and_hardware_files(module_board):
    b = module_board
    capbnd = int(re.search(r"CapBnd:\s*(\w+)", b.read("/proc/self/status")).group(1), 16)
    for cap in (16, 22, 25):  # CAP_SYS_MODULE, CAP_SYS_BOOT, CAP_SYS_TIME
        assert not capbnd & (1 << cap)
    before = time.time()
    b.exec("date", "-s", "2001-02-03 04:05:06")
    assert abs(time.time() - before) < 60
    assert "date -s 2001-02-03 04:05:06" in b.actions()
    led = "/sys/class/leds/ap147:green:extred"
    b.sh(f"echo timer > {led}/trigger; echo 200 > {led}/delay_on")
    assert b.read(f"{led}/trigger") == "timer\n" and b.read(f"{led}/delay_on") == "200\n"
    gpio = b.read("/sys/kernel/debug/gpio")
    assert re.search(r"gpio-17 +\(reset +\) in  hi", gpio)  # the reset button, released
    assert re.search(r"gpio-11 +\(sysfs +\) in  hi", gpio)  # the second input
    b.ctl("gpio", gpio.replace("gpio-17  (reset               ) in  hi",
                               "gpio-17  (reset               ) in  lo"))
    assert re.search(r"gpio-17 .* lo", b.read("/sys/kernel/debug/gpio"))


def test_relay_reaches_port_81_as_lan_client(module_board):
    b = module_board
    assert b.http("GET", PAGE).status == 200
    with socket.create_connection(("127.0.0.1", b.port)) as s:
        s.sendall(b"GET / HTTP/1.0\r\n")  # incomplete: the connection stays open
        time.sleep(0.2)
        ss = b.exec("ss", "-tnH", "state", "established", "( sport = :81 )").stdout
    assert re.search(r"192\.168\.1\.1:81\s+192\.168\.1\.100:\d+", ss), ss


def test_reboot_forms_restart_daemons_with_fresh_volatile_dirs(board):
    forms = ["reboot", "sleep 1 &&reboot &", "mtd -r erase rootfs_data",
             "/sbin/sysupgrade /tmp/tmpFW &"]
    for n, form in enumerate(forms, start=2):
        board.write("/tmp/marker", "x")
        board.write("/var/marker", "x")
        board.sh("echo keep >> /etc/config/system")
        queue = make_queue(board)
        old = board.exec("pidof", "-x", "stawatch").stdout
        board.sh(form)
        board.wait_boots(n)
        assert not board.exists("/tmp/marker") and not board.exists("/var/marker"), form
        assert board.exists("/var/run") and board.exists("/tmp/currentclientlist")
        assert queue not in board.exec("ipcs", "-q").stdout, form
        assert board.read("/etc/config/system").count("keep") == n - 1
        new = board.exec("pidof", "-x", "stawatch").stdout
        assert new and new != old, form
        assert board.http("GET", PAGE).status == 200
    acts = board.actions()
    assert acts.count("reboot") == 2
    assert "mtd -r erase rootfs_data" in acts and "sysupgrade /tmp/tmpFW" in acts


@pytest.mark.parametrize("reset", ["firstboot -y && sleep 1 && mtd -r erase rootfs_data",
                                   "jffs2reset -y && reboot &"])
def test_factory_reset_restores_configuration(board, reset):
    factory = board.read("/etc/config/network")
    board.sh("echo 'config interface extra' >> /etc/config/network; rm /etc/config/dhcp")
    board.reboot(reset)
    assert board.read("/etc/config/network") == factory
    assert board.exists("/etc/config/dhcp")
    assert reset.split()[0] + " -y" in board.actions()


def test_two_boards_side_by_side(board_factory):
    a, b = board_factory(), board_factory()
    assert a.port != b.port
    assert a.http("GET", PAGE).status == b.http("GET", PAGE).status == 200
    mac = lambda x: x.read("/sys/class/net/eth0/address")
    assert mac(a) != mac(b)
    a.write("/tmp/only-a", "1")
    assert not b.exists("/tmp/only-a")
    queue = make_queue(a)
    assert queue not in b.exec("ipcs", "-q").stdout
    a.exec("reboot")
    b.exec("reboot")
    assert a.actions() == b.actions() == ["reboot"]


def test_bad_use_is_reported(tmp_path, module_board):
    def run(*args):
        return subprocess.run(BOARD + list(args), capture_output=True, text=True, timeout=60)

    st = str(tmp_path / "none")
    cases = [
        (["stop", "--state", st], "no board running"),
        (["exec", "--state", st, "true"], "no board running"),
        (["actions", "--state", st], "no board in"),
        (["start", "--state", st, "--port", str(module_board.port)], "is taken"),
        (["start", "--state", str(module_board.state), "--port", "1"], "already running"),
        (["exec", "--state", str(module_board.state)], "needs a command"),
        (["frobnicate"], "invalid choice"),
    ]
    for args, message in cases:
        r = run(*args)
        assert r.returncode != 0 and message in r.stderr, (args, r.stderr)


def test_stop_leaves_nothing_on_the_host(tmp_path):
    before = host_snapshot(tmp_path)
    b = start_board(tmp_path)
    make_queue(b)
    b.sh("sleep 300 >/dev/null 2>&1 &")
    assert host_snapshot(tmp_path)[1], "board processes are visible while it runs"
    b.stop()
    assert host_snapshot(tmp_path) == before
    assert b._board.init_pid() is None


def test_in_board_runs_a_binary_and_passes_its_status():
    r = subprocess.run([str(REPO / "tests" / "in-board"), "/bin/sh", "-c",
                        "test -f /webs/default.cfg && ipcmk -Q >/dev/null && exit 5"],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 5, r.stderr


def wan_carrier(dump):
    """How the platform library reads eth1's carrier flag from the device dump."""
    lines = dump.splitlines()
    for i, line in enumerate(lines):
        if "eth1" in line and i + 1 < len(lines) and "exter" in lines[i + 1]:
            return i + 5 < len(lines) and "true" in lines[i + 5]
    return False


def test_simulated_tools_follow_control_files(board):
    for value, expected in (("true", True), ("false", False), ("absent", False)):
        board.ctl("carrier", value)
        assert wan_carrier(board.exec("ubus", "call", "network.device", "status").stdout) is expected

    assert board.exec("ubus", "call", "network.interface.cvpncli", "status").returncode != 0
    board.ctl("iface-cvpncli", "uptime=42\nnexthop=172.16.0.1\n")
    dump = board.sh("ubus call network.interface.cvpncli status").stdout
    assert '"uptime": 42,' in dump and '"nexthop": "172.16.0.1",' in dump

    assert board.sh("wlanconfig wlan0 list").stdout.strip() == "No station"
    board.ctl("stations-wlan0", "aa:bb:cc:dd:ee:ff 1 6 65M 72M -45 -50 -40 7 0 0 ESs 0 b 0 WME\n")
    out = board.sh("wlanconfig wlan0 list > /tmp/l; cat /tmp/l").stdout.splitlines()
    assert "ADDR" in out[0] and out[1].split()[5] == "-45" and out[1].split()[8] == "7"

    board.ctl("iwconfig-apcli0", "essid=Up\nrate=72.2 Mb/s\nquality=60\nsignal=-40\n")
    iw = board.sh("iwconfig apcli0").stdout
    assert 'ESSID:"Up"' in iw and "Bit Rate:72.2 Mb/s" in iw
    assert "Link Quality=60/94  Signal level=-40 dBm" in iw
    assert 'ESSID:""' in board.sh("iwconfig wlan1").stdout

    board.ctl("wps", "result=fail\n")
    board.sh("wpa_cli -i wlan0 wps_pbc")
    assert "COMPLETED" not in board.sh(" wpa_cli -i wlan0 status").stdout
    board.ctl("wps", "result=success\nssid=Home Net\nkey_mgmt=WPA-PSK\npsk=pw\n")
    board.sh("wpa_cli -i wlan0 wps_pbc")
    st = board.sh("wpa_cli -i wlan0 status").stdout
    assert "wpa_state=COMPLETED" in st and "key_mgmt=WPA-PSK" in st
    assert board.sh("wpa_cli -i wlan0 get_network 1 ssid").stdout == '"Home Net"\n'
    assert board.sh("wpa_cli -i wlan0 get_network 1 psk ").stdout == '"pw"\n'

    board.sh("/etc/init.d/dnsmasq stop; /etc/init.d/firewall restart; wifi;"
             " iwpriv ra0 set DisConnectAllSta=1; phyreg -s -p 4 -r 0 -v 0x3900")
    assert board.actions()[-5:] == ["dnsmasq stop", "firewall restart", "wifi",
                                    "iwpriv ra0 set DisConnectAllSta=1",
                                    "phyreg -s -p 4 -r 0 -v 0x3900"]

    board.ctl("clients", "a;b;c\n")
    board.sh("killall -q -USR2 stawatch")
    board.wait_for(lambda: board.read("/tmp/currentclientlist") == "a;b;c\n", 5, "client list")
    assert "COMPLETED" in board.sh("wpa_cli -i wlan0 status").stdout  # no reboot in between


def test_background_programs_run_until_killed_by_name(board):
    board.sh("keyd & lampd & wanguard & netprobe.sh &"
             " udhcpc -i br-lan -p /var/run/udhcpc-brtest.pid >/dev/null 2>&1 &")
    for name in ("keyd", "lampd", "wanguard", "netprobe.sh", "udhcpc"):
        board.wait_for(lambda: board.exec("pidof", "-x", name).returncode == 0, 5, name)
        assert board.exec("killall", name).returncode == 0
        board.wait_for(lambda: board.exec("pidof", "-x", name).returncode != 0, 5, name)
    assert board.exec("pgrep", "-f", "sleep 3600").stdout.count("\n") <= 1  # stawatch's own


def test_run_shows_the_console_and_stops_on_interrupt(tmp_path):
    ports = []
    for _ in range(2):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            ports.append(s.getsockname()[1])
    port, ui_port = ports
    run = subprocess.Popen(BOARD + ["run", "--port", str(port), "--ui-port", str(ui_port),
                                    "--state", str(tmp_path)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        lines = []
        while not any("[board] up" in l for l in lines):
            line = run.stdout.readline()
            assert line, "".join(lines)
            lines.append(line)
        assert f"127.0.0.1:{port}" in lines[0]
        assert f"http://127.0.0.1:{ui_port}/" in lines[0]  # the address to open
        run.send_signal(2)
        assert run.wait(30) == 0
    finally:
        run.kill()
    assert not host_snapshot(tmp_path)[1]


# Listens on port 81 of the board's network from a host process, which the
# board's reboot leaves running.
HOLD_81 = """
import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 81))
s.listen()
print("listening", flush=True)
time.sleep(120)
"""


def test_boot_fails_and_says_why_when_webapid_cannot_listen(board):
    board.exec("killall", "webapid", check=True)
    board.wait_for(lambda: board.exec("pidof", "webapid").returncode != 0, 5, "webapid gone")
    hold = subprocess.Popen(["nsenter", "-t", str(board._board.init_pid()), "-n",
                             "/usr/bin/python3", "-c", HOLD_81],
                            stdout=subprocess.PIPE, text=True)
    try:
        assert hold.stdout.readline() == "listening\n"
        board.sh("reboot")
        board.wait_for(lambda: board.boots() >= 2, 30, "the second boot")
    finally:
        hold.kill()
        hold.wait()
    why = "webapid exited with status 1: webapid: cannot listen on port 81: Address already in use"
    assert (board.state / "status").read_text() == f"failed: {why}\n"
    assert f"boot failed: {why}" in board.console()


def test_start_fails_without_webapid(tmp_path):
    (tmp_path / "build" / "bin").mkdir(parents=True)
    board = Board(tmp_path / "state", tmp_path / "build")
    try:
        with pytest.raises(BoardError, match="board boot failed: .*/bin/webapid not found"):
            board.start(free_port())
    finally:
        board._teardown()


# Signed overflow (UBSan) and a heap read past the end (ASan).
FAULTY_C = r"""
#include <limits.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    volatile int big = INT_MAX;
    int *p = malloc(4 * sizeof *p);
    int r = big + argc;
    r += p[argc + 3];
    free(p);
    return r & 1;
}
"""


@pytest.mark.parametrize("sanitizer, finding", [("address", "heap-buffer-overflow"),
                                                ("undefined", "signed integer overflow")])
def test_sanitizer_reports_of_detached_programs_land_in_the_state_dir(module_board, sanitizer,
                                                                      finding):
    b = module_board
    src, prog = b.state / "sim" / "faulty.c", b.state / "sim" / f"faulty-{sanitizer}"
    src.write_text(FAULTY_C)
    subprocess.run(["cc", f"-fsanitize={sanitizer}", "-o", str(prog), str(src)], check=True)
    # Waited for: a report read while the program is still writing it is cut.
    b.sh(f"/sim/{prog.name} </dev/null >/dev/null 2>&1 || true")
    reports = b.wait_for(b.sanitizer_reports, 20, "a sanitizer report")
    assert [name.rsplit(".", 1)[0] for name, _ in reports] == [f"report.{prog.name}"]
    assert finding in reports[0][1]
    # The daemons have the same destination.
    pid = b.exec("pidof", "webapid").stdout.split()[0]
    environ = b.read(f"/proc/{pid}/environ").split("\0")
    assert any(e.startswith("ASAN_OPTIONS=") and "log_path=/sim/sanitizer/report" in e
               for e in environ)


INNER_TESTS = """
def test_clean(module_board):
    pass

def test_report(module_board):
    module_board.sh("echo 'ERROR: AddressSanitizer: fake' >/sim/sanitizer/report.fake.7")

def test_later(module_board):
    pass
"""


def test_harness_fails_the_test_whose_board_wrote_a_sanitizer_report(tmp_path):
    (tmp_path / "test_inner.py").write_text(INNER_TESTS)
    r = subprocess.run(["/usr/bin/python3", "-m", "pytest", "-q", "-p", "no:cacheprovider",
                        "-p", "no:xdist", "-p", "conftest", "--rootdir", str(tmp_path),
                        str(tmp_path / "test_inner.py")],
                       env=dict(os.environ, PYTHONPATH=str(REPO / "tests" / "board")),
                       capture_output=True, text=True, timeout=120, cwd=tmp_path)
    assert "1 failed, 2 passed" in r.stdout, r.stdout + r.stderr
    assert "FAILED test_inner.py::test_report" in r.stdout
    assert "sanitizer report report.fake.7:\nERROR: AddressSanitizer: fake" in r.stdout

    r = subprocess.run([str(REPO / "tests" / "in-board"), "/bin/sh", "-c",
                        "echo 'ERROR: AddressSanitizer: fake' >/sim/sanitizer/report.sh.9"],
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 1
    assert "in-board: sanitizer report report.sh.9:\nERROR: AddressSanitizer: fake" in r.stderr


def test_firmware_checker_verifies_the_image(module_board, tmp_path):
    b = module_board
    payload = bytes(range(7)) * 100
    (b.state / "sim" / "payload").write_bytes(payload)
    b.exec("fwimage", "make", "/sim/image", "/sim/payload", check=True)
    assert (b.state / "sim" / "image").read_bytes() == (
        struct.pack(">4sII", b"NXFW", len(payload), zlib.crc32(payload)) + payload)

    flip = "printf '\\377' | dd of=/tmp/tmpFW bs=1 seek={} conv=notrunc 2>/dev/null"
    cases = [  # how /tmp/tmpFW is made, the checker's code
        ("rm -f /tmp/tmpFW", 1),
        (": >/tmp/tmpFW", 2),
        ("head -c 11 /sim/image >/tmp/tmpFW", 2),
        ("head -c 711 /sim/image >/tmp/tmpFW", 2),  # the last payload byte missing
        ("cp /sim/image /tmp/tmpFW && " + flip.format(0), 3),
        ("cp /sim/image /tmp/tmpFW && " + flip.format(300), 4),
        ("cp /sim/image /tmp/tmpFW && " + flip.format(10), 4),   # the CRC itself
        ("cp /sim/image /tmp/tmpFW && echo >>/tmp/tmpFW", 4),
        ("cp /sim/image /tmp/tmpFW", 0),
        ("fwimage make /tmp/tmpFW", 0),
    ]
    for make, code in cases:
        b.sh(make)
        r = b.sh("/usr/sbin/fwverify /tmp/tmpFW")
        assert (r.returncode == 0, b.read("/tmp/chkfirm")) == (code == 0, f"{code}\n"), make
    # A valid image may still be refused with the code of the control file.
    b.ctl("fwverify", "17\n")
    assert b.sh("/usr/sbin/fwverify /tmp/tmpFW").returncode != 0
    assert b.read("/tmp/chkfirm") == "17\n"
    b.sh(": >/tmp/tmpFW; /usr/sbin/fwverify /tmp/tmpFW")
    assert b.read("/tmp/chkfirm") == "2\n"
    (b.state / "sim" / "ctl" / "fwverify").unlink()


def test_tools_stay_quiet_when_their_reader_leaves(module_board):
    """The daemons ignore SIGPIPE and their children inherit that: a reader that
    closes the pipe early must not make the tool complain."""
    b = module_board
    b.sh("wpa_cli -i wlan1 wps_pbc")  # paired: a longer status
    for tool in ("ubus call network.device status", "ubus call network.interface.lan status",
                 "wpa_cli -i wlan1 status", "wpa_cli -i wlan1 get_network 1 ssid"):
        r = b.sh(f'trap "" PIPE; (sleep 0.2; {tool}) | (exec <&-; sleep 0.5)')
        assert r.stderr == "", tool
    assert b.sh("wpa_cli -i wlan1 get_network 1 ssid").stdout == '"Uplink"\n'


def test_actions_prints_bytes_that_are_not_utf8(module_board):
    b = module_board
    b.sh("iwpriv ra0 set SSID=\"$(printf 'caf\\351')\"")
    r = subprocess.run(BOARD + ["actions", "--state", str(b.state)], capture_output=True,
                       timeout=60)
    assert r.returncode == 0 and r.stderr == b""
    assert b"iwpriv ra0 set SSID=caf\xe9\n" in r.stdout
    assert "iwpriv ra0 set SSID=caf\udce9" in b.actions()
