"""The dial-out uplinks of the board: the VPN client tunnel (UCI interface
`cvpncli`, PPTP or L2TP) and the USB cellular modem (`Cellu`).

Nothing is dialled. When the network service finds one enabled, a tap device
named as on the router comes up with the address its far end would hand out:
"pptp-cvpncli" or "l2tp-cvpncli"; "3g-Cellu" for a dial-up modem, "usb0" (or
"eth2" for the "long U9300C" model) for a modem working as a network device.
Its name servers form a block of /var/resolv.conf.auto and its status (address,
next hop, start time) goes to /sim/net/iface-NAME, which `ubus call
network.interface.NAME status` reports. The modem must be present
(/var/usbmodem/moduleinfo not "None"). Control file `dial` (NAME=down) keeps a
link down, as a server that does not answer or a modem without service.
"""
import time
from pathlib import Path

from . import svc

CTL = "/sim/ctl/dial"
MODEM_MODEL = "/var/usbmodem/moduleinfo"
CLASS_NET = "/sys/class/net"

# name -> (address of the board, far end = next hop, name servers)
LINKS = {
    "cvpncli": ("172.16.200.2/24", "172.16.200.1", ["172.16.200.1", "172.16.200.3"]),
    "Cellu": ("10.64.64.2/24", "10.64.64.1", ["10.64.64.1", "10.64.64.3"]),
}
DEVICES = ("pptp-cvpncli", "l2tp-cvpncli", "3g-Cellu", "usb0", "eth2")


def _state_file(name):
    return Path(svc.NET_DIR, f"iface-{name}")


def _held_down(name):
    try:
        lines = Path(CTL).read_text().splitlines()
    except OSError:
        return False
    return f"{name}=down" in (line.strip() for line in lines)


def _modem_model():
    try:
        return Path(MODEM_MODEL).read_text().splitlines()[0].strip()
    except (OSError, IndexError):
        return ""


def wanted(net):
    """(network, device, protocol) of each dial-out link the configuration enables."""
    links = []
    vpn = net.named("cvpncli")
    proto = vpn.get("proto").strip().lower() if vpn else ""
    if proto in ("pptp", "l2tp") and not vpn.flag("disabled"):
        links.append(("cvpncli", f"{proto}-cvpncli", proto))
    cell = net.named("Cellu")
    proto = cell.get("proto").strip().lower() if cell else ""
    model = _modem_model()
    if proto in ("3g", "dhcp") and not cell.flag("disabled") and model != "None":
        device = "3g-Cellu" if proto == "3g" else ("eth2" if model == "long U9300C" else "usb0")
        links.append(("Cellu", device, proto))
    return [link for link in links if not _held_down(link[0])]


def _class_link(device, present):
    """/sys/class/net of the board is a copy made at boot: keep it in step."""
    link = Path(CLASS_NET, device)
    link.unlink(missing_ok=True)
    if present:
        link.symlink_to(f"../../devices/virtual/net/{device}")


def stop():
    svc.ip_batch([f"link del {d}" for d in DEVICES])  # those that do not exist fail alone
    for device in DEVICES:
        _class_link(device, False)
    for name in LINKS:
        _state_file(name).unlink(missing_ok=True)


def apply(net):
    """Brings the enabled links up afresh; returns their resolver blocks."""
    stop()
    cmds, blocks = [], []
    links = wanted(net)
    for name, device, proto in links:
        address, nexthop, servers = LINKS[name]
        cmds += [f"tuntap add dev {device} mode tap", f"addr add {address} dev {device}",
                 f"link set {device} up"]
        svc.write_file(_state_file(name),
                       f"device={device}\nproto={proto}\naddress={address.split('/')[0]}\n"
                       f"nexthop={nexthop}\nsince={int(time.time())}\n")
        blocks.append((name, servers))
    svc.ip_batch(cmds)
    for _, device, _ in links:
        _class_link(device, Path("/sys/devices/virtual/net", device).exists())
    return blocks
