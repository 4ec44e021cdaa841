"""Where things are: the repository, the build tree and a board's state directory.

State directory (host side):
  init.pid      host pid of the board's init (PID 1 inside)
  relay.pid     host pid of the port relay
  port          host TCP port relayed to port 81 of the board
  status        "booting", "up" or "failed: <why>" (written by init)
  console.log   init's and the daemons' output
  root/         mount point of the board's root (only inside the board's mount namespace)
  rw/           mount point of the tmpfs holding the overlay upper layers (same)
  sim/          the board's /sim: actions.log, ctl/ (control files), sanitizer/ (sanitizer
                reports); bin/ and skel/ are mount points for the tool scripts and the skeleton
  flash/        the board's /board (BOARD_ROOT): proc/mtd and dev/mtd0..6 images
"""
import hashlib
import os
from pathlib import Path

SIM_DIR = Path(__file__).resolve().parent.parent
REPO = SIM_DIR.parent
SKELETON = SIM_DIR / "rootfs"
TOOLS = SIM_DIR / "tools"
UI_DIR = REPO / "ui"  # the management interface, seen in the board's /webs
# Configuration packages holding keys or passwords (the account among them):
# readable by their owner only, as the image ships them (git keeps no such
# mode, so the board sets it; sim/tools/firstboot names the same packages).
SECRET_CONFIGS = ("ddns", "network", "qvcloudserver", "system", "wireless")

DEFAULT_PORT = 8081
DEFAULT_UI_PORT = 8080

# Inside the board.
BOARD_SIM = "/sim"
BOARD_FLASH = "/board"
BOARD_PATH = "/sim/bin:{build}/bin:/usr/sbin:/usr/bin:/sbin:/bin"
BOARD_SANITIZER = "/sim/sanitizer"  # sanitizer reports of every board process

LAN_ADDR = "192.168.1.1"
BROWSER_ADDR = "192.168.1.100"  # the relay's source address: a LAN client
WAN_ADDR = "10.0.0.2"
WAN_GATEWAY = "10.0.0.1"
WEB_PORT = 81
FRONT_PORT = 80


def browser_addr(lan):
    """The relay's source address for a LAN address (an IPv4Interface): host 100 of the
    LAN subnet (192.168.1.100 for the factory LAN), else the highest free host."""
    net = lan.network
    candidates = [net.network_address + 100] if net.num_addresses > 101 else []
    candidates += [net.broadcast_address - 1, net.broadcast_address - 2]
    for c in candidates:
        if c in net and c not in (lan.ip, net.network_address, net.broadcast_address):
            return str(c)
    return str(lan.ip)


def build_dir():
    return Path(os.environ.get("NEX_BUILD") or REPO / "build").resolve()


def default_state():
    return build_dir() / "board"


def base_mac(state):
    """00:AA:BB:xx:yy:10 with xx:yy from the state directory, so boards differ."""
    h = hashlib.sha1(str(Path(state).resolve()).encode()).digest()
    return [0x00, 0xAA, 0xBB, h[0], h[1], 0x10]


def mac_plus(octets, k):
    """octets + k on the last four bytes, without carry into the first two (as macwriter)."""
    o = bytes(octets)
    return o[:2] + ((int.from_bytes(o[2:], "big") + k) & 0xFFFFFFFF).to_bytes(4, "big")


def mac_text(octets, offset=0):
    o = list(octets)
    o[5] = (o[5] + offset) & 0xFF
    return ":".join(f"{b:02X}" for b in o)


def board_path(build):
    """The board's PATH: the tools, the build's programs, the host's. With NEX_UCI
    (a directory holding bin/uci, for example the platform's UCI store built by
    `make test-platform`) that `uci` comes before the build's own; the programs
    find their UCI library by their own rpath."""
    path = BOARD_PATH.format(build=build)
    uci = os.environ.get("NEX_UCI")
    if uci:
        path = path.replace(f"{build}/bin", f"{Path(uci).resolve()}/bin:{build}/bin", 1)
    return path


def board_env(build):
    """The environment every board process starts with."""
    env = {
        "PATH": board_path(build),
        "HOME": "/root",
        "LANG": "C.UTF-8",
        "BOARD_ROOT": BOARD_FLASH,
        "NEX_BUILD": str(build),
        "NEX_SIM": BOARD_SIM,
        "TERM": os.environ.get("TERM", "dumb"),
    }
    # Test runners and sanitizers steer their programs through these.
    for k, v in os.environ.items():
        if k.startswith(("GTEST_", "ASAN_", "UBSAN_", "LSAN_")):
            env[k] = v
    env.update(sanitizer_env(BOARD_SANITIZER))
    return env


def sanitizer_env(directory):
    """ASAN_OPTIONS and UBSAN_OPTIONS (the caller's, if any) that send sanitizer
    reports to files DIRECTORY/report.<program>.<pid>: a detached daemon's
    standard error is /dev/null, and tests look for reports there."""
    log = f"log_path={directory}/report:log_exe_name=1"
    env = {}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        given = os.environ.get(name, "")
        env[name] = f"{given}:{log}" if given else log
    return env
