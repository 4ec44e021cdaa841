"""The board's interfaces, created inside its network namespace.

Tap devices stand in for the ports and radios (veth and dummy links do not
exist on the hosts we run on). init keeps each tap's descriptor open, so the
links have carrier as on a real board; the ports eth0 and eth1 are cabled to the
hosts beside the board (cable.py). Addresses and routes are the network
service's (netconf.py), applied from the configuration at boot.
"""
import fcntl
import os
import struct
import subprocess

from . import layout

TUNSETIFF = 0x400454CA
IFF_TAP = 0x0002
IFF_NO_PI = 0x1000


def open_tap(name, tun="/dev/net/tun"):
    fd = os.open(tun, os.O_RDWR | os.O_CLOEXEC)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TAP | IFF_NO_PI))
    return fd


def interfaces(has_5g):
    """(name, factory MAC number, bridged) of every tap: the numbers are the
    base address + 0..3 that macwriter places in "art" (the wireless address
    at 0x1002, then 0x0006, 0x0000, 0x5002)."""
    taps = [("eth0", 2, True), ("eth1", 1, False), ("wifi0", 0, False), ("wlan0", 0, True)]
    if has_5g:
        taps += [("wifi1", 3, False), ("wlan1", 3, True)]
    return taps


def setup(macs, has_5g):
    """Creates the links with the four factory MACs (base + 0..3); returns the tap
    descriptors to keep open (name -> fd). br-lan takes eth0's address."""
    fds = {}
    cmds = ["link set lo up",
            "link add br-lan type bridge stp_state 0 forward_delay 0",
            f"link set br-lan address {layout.mac_text(macs[2])}"]
    for name, number, bridged in interfaces(has_5g):
        fds[name] = open_tap(name)
        cmds.append(f"link set {name} address {layout.mac_text(macs[number])}")
        if bridged:
            cmds.append(f"link set {name} master br-lan")
        cmds.append(f"link set {name} up")
    cmds.append("link set br-lan up")
    subprocess.run(["ip", "-batch", "-"], input="\n".join(cmds) + "\n", text=True,
                   check=True)
    with open("/proc/sys/net/ipv4/ip_forward", "w") as f:  # a router routes
        f.write("1\n")
    return fds


def factory_mac(macs, has_5g, dev):
    """The MAC setup() gives an interface."""
    return next(layout.mac_text(macs[n]) for name, n, _ in interfaces(has_5g) if name == dev)
