"""resetwatch, wpsextend and brprobe in the board. Programs that wait long poll
budgets run under libfaketime with a speed-up, so their sleeps pass quickly."""
import errno
import os
import time

import pytest
from simboard import layout

# A sanitizer build insists on coming first among the preloaded libraries; its
# reports still go where the board sends them.
ASAN = layout.sanitizer_env(layout.BOARD_SANITIZER)["ASAN_OPTIONS"]
FAST = ["env", f"ASAN_OPTIONS={ASAN}:verify_asan_link_order=0", "faketime", "-f", "+0 x10"]

HIGH = " gpio-11  (sysfs     ) in  hi\n gpio-17  (reset     ) in  hi\n"
LOW = " gpio-11  (sysfs     ) in  hi\n gpio-17  (reset     ) in  lo\n"
NO_11 = " gpio-17  (reset     ) in  lo\n"  # a poll that fails


class GpioFeed:
    """The GPIO listing as a FIFO: each poll of resetwatch reads exactly the
    listing the test writes, so polls are counted, not timed. Every poll gets a
    fresh FIFO, so a reader that is still finishing the previous listing never
    sees the next one; a write returns once resetwatch has opened the listing
    for that poll, which also proves that it has finished the previous one."""

    def __init__(self, board):
        self.path = board.state / "sim" / "ctl" / "gpio"
        self.next = self.path.with_name("gpio.next")

    def poll(self, listing, timeout=20):
        self.next.unlink(missing_ok=True)
        os.mkfifo(self.next)
        os.replace(self.next, self.path)
        deadline = time.monotonic() + timeout
        while True:
            try:
                fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO or time.monotonic() > deadline:
                    raise
                time.sleep(0.01)
        os.set_blocking(fd, True)
        with os.fdopen(fd, "w") as f:
            f.write(listing)


def start(board, *argv, log):
    board.exec("sh", "-c", f'"$@" >{log} 2>&1 &', "sh", *argv, check=True)


def uci(board, path):
    return board.exec("uci", "get", path).stdout.strip()


def set_uci(board, *assignments):
    for a in assignments:
        board.exec("uci", "set", a, check=True)
    board.exec("uci", "commit", check=True)


def test_resetwatch_needs_four_low_polls(board):
    feed = GpioFeed(board)
    # The log lives in /sim: the reset reboots the board and empties /tmp.
    start(board, *FAST, "resetwatch", log="/sim/resetwatch.log")
    # Without GPIO 11 no poll counts; three low polls and a release do
    # nothing; failed polls keep the count.
    for listing in [NO_11] * 5 + [LOW] * 3 + [HIGH] + [LOW] * 3 + [NO_11, NO_11]:
        feed.poll(listing)
    assert "jffs2reset -y" not in board.actions()
    assert "reset hold" not in board.read("/sim/resetwatch.log")

    feed.poll(LOW)  # the fourth low poll since the release
    board.wait_action("reboot")
    assert board.actions() == ["jffs2reset -y", "reboot"]
    board.wait_boots(2)
    assert board.read("/sim/resetwatch.log").count("reset hold > 3\r\n") == 1


def test_wpsextend_on_configured_device_exits_at_once(board):
    set_uci(board, "system.@system[0].isconfig=1")
    r = board.exec("wpsextend")
    # The translation layer's trace lines come first.
    assert (r.returncode, r.stdout.splitlines()[-1]) == (256 - 3, "device is configed so exit 1 ")
    assert not board.exists("/tmp/wpsextenlock")
    assert board.actions() == []

    set_uci(board, "system.@system[0].isconfig=0", "wireless.@wifi-iface[1].disabled=0")
    r = board.exec("wpsextend")
    assert (r.returncode, r.stdout.splitlines()[-1]) == (256 - 2, "device is configed so exit 2 ")
    assert board.actions() == []


def test_wpsextend_pairing_writes_repeater_configuration(board):
    ssid, psk = "Bob's \"net\" $(reboot)", "pa ss;'word"
    board.ctl("wps", f"result=success\nssid={ssid}\nkey_mgmt=WPA2-PSK\npsk={psk}\n")
    start(board, *FAST, "wpsextend", log="/sim/wpsextend.log")
    board.wait_action("reboot", timeout=30)
    board.wait_boots(2)
    out = board.read("/sim/wpsextend.log")
    assert board.actions()[:2] == ["wifi", "wpa_cli -i wlan0 wps_pbc"], out
    assert "wps ok\nssid=" + ssid + "\nkey_mgmt =WPA2-PSK\n" in out
    assert board.actions().count("reboot") == 1
    expected = {
        "wireless.default_wisp_radio0.ssid": ssid,
        "wireless.default_wisp_radio0.key": psk,
        "wireless.default_wisp_radio0.encryption": "psk2",
        "wireless.default_wisp_radio0.network": "wwan",
        "wireless.default_radio0.ssid": ssid + "-EXT",
        "wireless.default_radio0.key": psk,
        "wireless.default_radio0.encryption": "psk2",
        "system.@system[0].workmode": "wisp",
        "network.wwan.proto": "dhcp",
        "network.wan.disabled": "1",
    }
    assert {k: uci(board, k) for k in expected} == expected


# A wpa_cli whose status says COMPLETED on every other call only: a single
# positive poll between negative ones must never count as a pairing.
FLICKER = """#!/bin/sh
if [ "$3" = status ]; then
    n=$(cat /tmp/flicker/n 2>/dev/null || echo 0)
    echo $((n + 1)) >/tmp/flicker/n
    [ $((n % 2)) = 0 ] && echo wpa_state=COMPLETED || echo wpa_state=SCANNING
    exit 0
fi
exec /sim/bin/wpa_cli "$@"
"""


@pytest.mark.parametrize("status", ["never paired", "flickering"])
def test_wpsextend_without_pairing_times_out(board, status):
    env = []
    if status == "never paired":
        board.ctl("wps", "result=fail\n")
    else:
        board.exec("mkdir", "-p", "/tmp/flicker", check=True)
        board.exec("sh", "-c", "cat >/tmp/flicker/wpa_cli && chmod +x /tmp/flicker/wpa_cli",
                   input=FLICKER, check=True)
        path = board.exec("sh", "-c", 'echo "$PATH"').stdout.strip()
        env = ["env", f"PATH=/tmp/flicker:{path}"]
    start(board, *env, *FAST, "wpsextend", log="/sim/wpsextend.log")
    board.wait_action("reboot", timeout=60)
    board.wait_boots(2)
    out = board.read("/sim/wpsextend.log")
    assert "wps timeout" in out and "wps ok" not in out, out
    assert uci(board, "wireless.default_wisp_radio0.disabled") == "1"
    assert uci(board, "wireless.default_wisp_radio0.wps_pushbutton") == "0"
    assert uci(board, "system.@system[0].workmode") != "wisp"


def test_brprobe(board):
    set_uci(board, "dhcp.lan.ignore=0")
    board.exec("nvtool", "set", "lanDhcpdEnabled=1", check=True)
    board.exec("nvtool", "commit", check=True)
    r = board.exec(*FAST, "brprobe")
    lines = [l for l in r.stdout.split("\n") if "DBG:" not in l]
    assert (r.returncode, lines) == (0, ["\r\x1bnd system\r", "\x1bnd system exit", ""])
    assert "192.168.77.77" not in board.exec("ip", "-4", "addr", "show", "br-lan").stdout

    board.exec("nvtool", "set", "lanDhcpdEnabled=0", check=True)
    board.exec("nvtool", "commit", check=True)
    for _ in range(2):  # a second run starts a second client; nothing stops the first
        assert board.exec(*FAST, "brprobe").returncode == 0
    assert "192.168.77.77/" in board.exec("ip", "-4", "addr", "show", "br-lan").stdout
    board.wait_for(lambda: board.exists("/var/run/udhcpc-brtest.pid"), what="pid file")
    clients = board.exec("pgrep", "-f", "udhcpc -i br-lan:1").stdout.split()
    assert len(clients) == 2
