"""The cables between the board's ports and the hosts beside it.

A cable is a pair of tap devices, the board's port (eth0 for the LAN host, eth1
for the provider) and the host's eth0, whose frames this board process copies
both ways. It carries the link too: each end has carrier while the other end is
up, so a port that a network restart sets down drops the host's link, and a host
that sets its interface down drops the board's port.

A host connects to the Unix socket /sim/net/cable.sock and sends "NAME IFINDEX"
with its tap and a link-event netlink socket of its namespace (SCM_RIGHTS). The
connection is its lifeline (when this process ends with the board, the hosts
end) and tells it the link: "0" when its board port goes down, "1" when it comes
back (the kernel may fold a short carrier drop into no event at all).
Until its host is there, a port's frames wait in the tap's queue, so the first
packets a booting board sends (its DHCP discover) are not lost.

The control file /sim/ctl/carrier unplugs the WAN cable on the board's side:
"false" or "absent" take eth1's carrier away (the provider's end stays up),
"true" or no file give it back while the provider is up. The file is looked
at every CTL_POLL seconds, so a reader polls for the change.
"""
import fcntl
import os
import selectors
import socket
import struct

from .svc import NET_DIR

SOCK = f"{NET_DIR}/cable.sock"
PORTS = {"lan": "eth0", "wan": "eth1"}
TUNSETCARRIER = 0x400454E2
SIOCGIFFLAGS = 0x8913
RTMGRP_LINK = 1
RTM_NEWLINK, RTM_DELLINK = 16, 17
IFF_UP = 0x1
IFF_LOWER_UP = 0x10000
BURST = 64  # frames copied per wake-up and direction
CARRIER_CTL = "/sim/ctl/carrier"
CTL_POLL = 0.05


def carrier_ctl():
    """(file status, whether the control file lets the WAN port have carrier)."""
    try:
        st = os.stat(CARRIER_CTL)
        with open(CARRIER_CTL) as f:
            word = f.read().strip()
    except OSError:
        return None, True
    return (st.st_ino, st.st_mtime_ns, st.st_size), word not in ("false", "absent")


def link_socket():
    """A netlink socket that receives the link changes of the caller's network namespace."""
    s = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, socket.NETLINK_ROUTE)
    s.bind((0, RTMGRP_LINK))
    s.setblocking(False)
    return s


def link_events(sock):
    """(ifindex, flags) of the link messages waiting on a link socket."""
    events = []
    while True:
        try:
            data = sock.recv(65536)
        except (BlockingIOError, InterruptedError):
            return events
        except OSError:   # ENOBUFS: events were lost; what comes next still counts
            continue
        off = 0
        while off + 32 <= len(data):
            length, kind = struct.unpack_from("=IH", data, off)
            if length < 16:
                break
            if kind in (RTM_NEWLINK, RTM_DELLINK):
                index, flags = struct.unpack_from("=iI", data, off + 20)
                events.append((index, 0 if kind == RTM_DELLINK else flags))
            off += (length + 3) & ~3


def set_carrier(fd, on):
    try:
        fcntl.ioctl(fd, TUNSETCARRIER, struct.pack("i", 1 if on else 0))
    except OSError:
        pass


def iface_flags(name):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        res = fcntl.ioctl(s, SIOCGIFFLAGS, struct.pack("16sH14x", name.encode(), 0))
    return struct.unpack_from("H", res, 16)[0]


class Cable:
    def __init__(self, name, board_fd, host_fd, host_nl, host_index, conn):
        self.name, self.board_fd, self.host_fd = name, board_fd, host_fd
        self.board_index = socket.if_nametoindex(PORTS[name])
        self.host_nl, self.host_index, self.conn = host_nl, host_index, conn
        self.port_up = None
        self.host_up = True
        self.plugged = True  # the carrier control's word (the WAN cable only)

    def board_carrier(self):
        set_carrier(self.board_fd, self.host_up and self.plugged)

    def port(self, up):
        """The board port's state reaches the host: carrier and a word on the lifeline."""
        if up != self.port_up:
            self.port_up = up
            set_carrier(self.host_fd, up)
            try:
                self.conn.send(b"1" if up else b"0")
            except OSError:
                pass


def _copy(src, dst):
    for _ in range(BURST):
        try:
            frame = os.read(src, 65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            return
        try:
            os.write(dst, frame)
        except OSError:
            pass  # the far end is down: the frame is lost, as on a wire


class Switchboard:
    def __init__(self, taps):
        self.taps = taps          # name -> board tap descriptor
        self.cables = {}
        self.sel = selectors.DefaultSelector()
        try:
            os.unlink(SOCK)
        except FileNotFoundError:
            pass
        os.makedirs(NET_DIR, exist_ok=True)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(SOCK)
        self.listener.listen(8)
        self.board_nl = link_socket()
        self.ctl_seen, self.ctl_plugged = carrier_ctl()
        self.sel.register(self.listener, selectors.EVENT_READ, ("accept", None))
        self.sel.register(self.board_nl, selectors.EVENT_READ, ("board-link", None))

    def plug(self):
        conn, _ = self.listener.accept()
        try:
            msg, fds, _, _ = socket.recv_fds(conn, 256, 2)
            name, index = msg.decode().split()
            index = int(index)
        except (OSError, ValueError, UnicodeDecodeError):
            conn.close()
            return
        if name not in self.taps or len(fds) != 2 or name in self.cables:
            for fd in fds:
                os.close(fd)
            conn.close()
            return
        host_nl = socket.socket(fileno=fds[1])
        host_nl.setblocking(False)
        c = Cable(name, self.taps[name], fds[0], host_nl, index, conn)
        os.set_blocking(c.board_fd, False)
        os.set_blocking(c.host_fd, False)
        self.cables[name] = c
        c.port(bool(iface_flags(PORTS[name]) & IFF_UP))
        c.plugged = name != "wan" or self.ctl_plugged
        c.board_carrier()
        self.sel.register(c.board_fd, selectors.EVENT_READ, ("from-board", c))
        self.sel.register(c.host_fd, selectors.EVENT_READ, ("from-host", c))
        self.sel.register(host_nl, selectors.EVENT_READ, ("host-link", c))
        self.sel.register(conn, selectors.EVENT_READ, ("lifeline", c))

    def unplug(self, c):
        for f in (c.board_fd, c.host_fd, c.host_nl, c.conn):
            self.sel.unregister(f)
        os.close(c.host_fd)
        c.host_nl.close()
        c.conn.close()
        set_carrier(c.board_fd, False)
        del self.cables[c.name]

    def watch_ctl(self):
        seen, plugged = carrier_ctl()
        if seen == self.ctl_seen:
            return
        self.ctl_seen, self.ctl_plugged = seen, plugged
        if "wan" in self.cables:
            self.cables["wan"].plugged = plugged
            self.cables["wan"].board_carrier()

    def run(self):
        while True:
            self.watch_ctl()
            for key, _ in self.sel.select(CTL_POLL):
                kind, c = key.data
                if kind == "accept":
                    self.plug()
                elif kind == "from-board":
                    _copy(c.board_fd, c.host_fd)
                elif kind == "from-host":
                    _copy(c.host_fd, c.board_fd)
                elif kind == "board-link":
                    for index, flags in link_events(self.board_nl):
                        for cab in self.cables.values():
                            if cab.board_index == index:
                                cab.port(bool(flags & IFF_UP))
                elif kind == "host-link":
                    for index, flags in link_events(c.host_nl):
                        if index == c.host_index:
                            c.host_up = bool(flags & IFF_UP)
                            c.board_carrier()
                elif kind == "lifeline":
                    try:
                        gone = not c.conn.recv(64)
                    except OSError:
                        gone = True
                    if gone:
                        self.unplug(c)
                        break  # the other events of this round may name its descriptors


def serve(taps):
    """Runs the cables of the board's ports (name -> tap descriptor) until killed."""
    Switchboard(taps).run()
