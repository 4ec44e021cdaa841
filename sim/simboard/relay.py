"""Host 127.0.0.1:PORT -> port 81 of a board (or another board port: the front web
server's 80), with no link between the namespaces.

The listening socket is made in the host's network namespace; then the process
enters the board's namespace, so every outgoing socket is made there. It connects
from the "browser" address on br-lan, so the web daemon sees a LAN client, and it
follows the LAN address: each connection goes to br-lan's address of the moment,
as a browser reconnects to the router's new address.
"""
import fcntl
import ipaddress
import os
import socket
import struct
import sys
import threading
import time

from . import layout
from .syscalls import setns_net


def pump(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    finally:
        for s, how in ((dst, socket.SHUT_WR), (src, socket.SHUT_RD)):
            try:
                s.shutdown(how)
            except OSError:
                pass


SIOCGIFADDR = 0x8915
SIOCGIFNETMASK = 0x891B


def lan_address(dev="br-lan"):
    """br-lan's (first) IPv4 address with its mask, as an IPv4Interface."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        req = struct.pack("256s", dev.encode())
        addr = socket.inet_ntoa(fcntl.ioctl(s, SIOCGIFADDR, req)[20:24])
        mask = socket.inet_ntoa(fcntl.ioctl(s, SIOCGIFNETMASK, req)[20:24])
    return ipaddress.IPv4Interface(f"{addr}/{mask}")


def handle(client, target):
    try:
        lan = lan_address()
        board = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        board.bind((layout.browser_addr(lan), 0))
        board.connect((str(lan.ip), target))
    except OSError:
        client.close()
        return
    t = threading.Thread(target=pump, args=(board, client), daemon=True)
    t.start()
    pump(client, board)
    t.join()
    client.close()
    board.close()


def listen(port):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(128)
    return srv


def watch(init_pid):
    """Ends the relay with its board, also when the board was not stopped by the manager."""
    while os.path.exists(f"/proc/{init_pid}"):
        time.sleep(1)
    os._exit(0)


def main():
    init_pid, port, ready_fd = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    target = int(sys.argv[4]) if len(sys.argv) > 4 else layout.WEB_PORT
    try:
        srv = listen(port)
    except OSError as e:
        os.write(ready_fd, f"port {port} is taken: {e.strerror}\n".encode())
        sys.exit(1)
    setns_net(init_pid)
    os.write(ready_fd, b"ok\n")
    os.close(ready_fd)
    threading.Thread(target=watch, args=(init_pid,), daemon=True).start()
    while True:
        client, _ = srv.accept()
        threading.Thread(target=handle, args=(client, target), daemon=True).start()


if __name__ == "__main__":
    main()
