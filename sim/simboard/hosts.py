"""The hosts beside the board: the LAN host and the provider.

A host is its own network, PID, mount, UTS and IPC namespaces, made by the
manager next to the board (not inside it), so that the board's `killall`, `ps`
and message queue never see the host's processes. Its mount namespace is a copy
of the board's (same programs, repository and build tree) with its own /proc,
/sys, /tmp, /var, /run and /dev/shm. Its one interface eth0 is a tap cabled to a
board port (cable.py):

  lan  host name "lan-host", cabled to eth0, a port of br-lan. busybox udhcpc
       keeps a lease (sending the host name) and starts over whenever the link
       comes back, as a PC's network manager does.
  wan  host name "provider", cabled to the WAN port eth1. 10.0.0.1/24, the WAN
       gateway; busybox udhcpd leases 10.0.0.2 to the board's own WAN MAC and
       10.0.0.100-199 to any other (a cloned MAC).

    python3 -m simboard.hosts NAME STATE BUILD   (PID 1 of the host's namespaces)

The host's process writes /sim/net/NAME.up once its cable is plugged in, and ends
(taking its namespaces along) when the cable's board end goes away.
"""
import ipaddress
import os
import select
import socket
import subprocess
import sys
import time
from pathlib import Path

from . import cable, layout, network, rootfs
from . import svc
from .svc import NET_DIR
from .syscalls import MS_NODEV, MS_NOSUID, MS_PRIVATE, MS_REC, bind, mount

NAMES = ("lan", "wan")
HOSTNAME = {"lan": "lan-host", "wan": "provider"}
MAC_END = {"lan": 0x20, "wan": 0x21}     # last MAC byte, the rest from the board's base MAC
PROVIDER = ipaddress.IPv4Interface(f"{layout.WAN_GATEWAY}/24")
PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
CONNECT_WAIT = 20.0


def host_mac(state, name):
    octets = layout.base_mac(state)
    octets[0], octets[5] = 0x02, MAC_END[name]   # locally administered
    return layout.mac_text(octets)


def host_env():
    """The environment of host processes: a plain machine, no board tools first."""
    return {"PATH": PATH, "HOME": "/root", "LANG": "C.UTF-8",
            "TERM": os.environ.get("TERM", "dumb")}


# --- manager side --------------------------------------------------------------

def command(name, init_pid, state, build, cap_drop):
    """The host command line that makes host NAME beside the board of init_pid."""
    return ["/usr/bin/nsenter", "-t", str(init_pid), "-m", "-r", "-w", "--",
            "/usr/bin/unshare", "--net", "--uts", "--ipc", "--pid", "--mount", "--fork",
            "--kill-child", "--propagation", "private",
            "/usr/bin/setpriv", "--bounding-set", cap_drop, "--",
            "/usr/bin/python3", "-m", "simboard.hosts", name, str(state), str(build)]


# --- inside the host -------------------------------------------------------------

def _tmpfs(path, mode="755"):
    Path(path).mkdir(parents=True, exist_ok=True)
    mount("tmpfs", path, "tmpfs", MS_NOSUID | MS_NODEV, f"mode={mode}")


def private_filesystem(build):
    """Own /proc, /sys, /tmp, /var, /run, /dev/shm; the repository and the build tree
    stay where they are, also when they lie under one of those."""
    mount(None, "/", None, MS_REC | MS_PRIVATE)
    mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV)
    mount("sysfs", "/sys", "sysfs", MS_NOSUID | MS_NODEV)
    private = ("/tmp", "/var", "/run")
    keep = {str(p): os.open(p, os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
            for p in rootfs.visible_host_paths(build)
            if any(Path(p).is_relative_to(d) for d in private)}
    for d in private:
        _tmpfs(d, "1777" if d == "/tmp" else "755")
    _tmpfs("/dev/shm", "1777")
    for d in ("run", "lock", "log", "lib", "tmp"):
        Path("/var", d).mkdir(exist_ok=True)
    for path, fd in keep.items():
        Path(path).mkdir(parents=True, exist_ok=True)
        bind(f"/proc/self/fd/{fd}", path, recursive=True)
        os.close(fd)
    Path("/run/resolv.conf").write_text("")
    if Path("/etc/resolv.conf").is_file():
        bind("/run/resolv.conf", "/etc/resolv.conf")


def _udp_listening(port):
    with open("/proc/net/udp") as f:
        next(f)
        return any(int(line.split()[1].rsplit(":", 1)[1], 16) == port for line in f)


class Host:
    def __init__(self, name, state):
        self.name, self.state = name, state
        self.env = host_env()
        self.daemon = None

    def spawn(self, argv, log, **env):
        with open(log, "ab") as out:
            return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                    env=dict(self.env, **env), cwd="/", start_new_session=True)

    def dhcp_client(self):
        """(Re)starts the LAN host's DHCP client: a fresh discover, as after a replug."""
        if self.daemon is not None and self.daemon.poll() is None:
            self.daemon.terminate()
            self.daemon.wait()
        self.daemon = self.spawn(
            ["/sim/bin/udhcpc", "-f", "-i", "eth0", "-s", "/sim/bin/dhcp.script",
             "-p", "/run/udhcpc.pid", "-t", "3", "-T", "1", "-A", "1",
             "-x", f"hostname:{HOSTNAME[self.name]}"],
            "/var/log/udhcpc.log", RESOLV_FILE="/run/resolv.conf", RESOLV_TAG="eth0")

    def dhcp_server(self):
        board_wan_mac = Path(svc.WAN_MAC).read_text().strip()
        net = PROVIDER.network
        Path("/run/udhcpd.conf").write_text(
            "interface eth0\n"
            f"start {net.network_address + 100}\nend {net.network_address + 199}\n"
            "lease_file /var/lib/udhcpd.leases\npidfile /run/udhcpd.pid\n"
            f"option subnet {PROVIDER.netmask}\noption router {PROVIDER.ip}\n"
            f"option dns {PROVIDER.ip} {PROVIDER.ip + 2}\noption lease 86400\n"
            f"static_lease {board_wan_mac} {layout.WAN_ADDR}\n")
        self.daemon = self.spawn(["/usr/bin/busybox", "udhcpd", "-f", "-a", "100",
                                  "/run/udhcpd.conf"], "/var/log/udhcpd.log")
        deadline = time.monotonic() + 5
        while not _udp_listening(67) and time.monotonic() < deadline:
            time.sleep(0.005)

    def setup(self):
        socket.sethostname(HOSTNAME[self.name])
        # IPv4 only: no router solicitations or multicast reports on the cable, so the
        # board's port counters move with the traffic a test makes.
        for conf in ("all", "default"):
            Path(f"/proc/sys/net/ipv6/conf/{conf}/disable_ipv6").write_text("1\n")
        tap = network.open_tap("eth0")
        cmds = ["link set lo up", f"link set eth0 address {host_mac(self.state, self.name)}",
                "link set eth0 up"]
        if self.name == "wan":
            cmds.append(f"addr add {PROVIDER.with_prefixlen} brd + dev eth0")
        subprocess.run(["ip", "-batch", "-"], input="\n".join(cmds) + "\n", text=True,
                       check=True)
        self.index = socket.if_nametoindex("eth0")
        self.links = cable.link_socket()
        if self.name == "wan":
            self.dhcp_server()
        else:
            self.dhcp_client()
        return tap

    def plug(self, tap):
        """Hands the tap to the board's cable; the connection is the lifeline."""
        deadline = time.monotonic() + CONNECT_WAIT
        while True:
            conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                conn.connect(cable.SOCK)
                break
            except OSError:
                conn.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        nl = cable.link_socket()
        socket.send_fds(conn, [f"{self.name} {self.index}".encode()], [tap, nl.fileno()])
        os.close(tap)
        nl.close()
        return conn

    def run(self, conn):
        """Until the cable goes: the link is the board port's state (from the cable)
        and eth0's own; each time it comes back the LAN host asks for a lease anew."""
        Path(NET_DIR, f"{self.name}.up").write_text(f"{os.getpid()}\n")
        port_up = admin_up = True
        while True:
            was = port_up and admin_up
            ready, _, _ = select.select([conn, self.links], [], [], 1.0)
            if conn in ready:
                words = conn.recv(64)
                if not words:
                    return  # the board is gone
                port_up = words[-1:] == b"1"
                if b"0" in words:
                    was = False
            if self.links in ready:
                for index, flags in cable.link_events(self.links):
                    if index == self.index:
                        admin_up = bool(flags & cable.IFF_UP)
                        was = was and admin_up
            if port_up and admin_up and not was and self.name == "lan":
                self.dhcp_client()
            try:
                while os.waitpid(-1, os.WNOHANG)[0] > 0:
                    pass
            except ChildProcessError:
                pass


def main():
    name, state, build = sys.argv[1], sys.argv[2], sys.argv[3]
    if name not in NAMES:
        sys.exit(f"no host {name}")
    private_filesystem(build)
    host = Host(name, state)
    conn = host.plug(host.setup())
    host.run(conn)


if __name__ == "__main__":
    main()
