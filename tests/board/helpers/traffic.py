"""Real connections between the hosts beside a board:

    serve(board, "lan", 8000)                      # a TCP service on the LAN host
    connect(board, "wan", "10.0.0.2", 8000)        # "hello 10.0.0.1", or the error's name
    replug(board)                                  # the LAN host asks for a lease anew
    lease_in(board, "192.168.1.100", "192.168.1.249")
"""
import ipaddress

PROVIDER = "10.0.0.1"  # the provider host's address on the WAN

# A TCP service for a host: tells each client the address it came from.
SERVER = """
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", int(sys.argv[1])))
s.listen(8)
while True:
    c, peer = s.accept()
    c.sendall(("hello " + peer[0] + "\\n").encode())
    c.close()
"""
# A TCP client: prints what the service said, or why there was no answer.
CLIENT = """
import socket, sys
try:
    with socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=3) as s:
        print(s.recv(100).decode().strip())
except OSError as e:
    print(type(e).__name__)
"""


def serve(board, host, port):
    """Starts the service on host ("lan" or "wan") and waits until it listens."""
    board.exec("sh", "-c", f'python3 -c "$1" {port} >/dev/null 2>&1 &', "sh", SERVER,
               host=host, check=True)
    board.wait_for(lambda: f":{port} " in board.exec("ss", "-ltnH", host=host).stdout,
                   10, f"service on {host}:{port}")


def connect(board, host, addr, port):
    """What a client on host gets from addr:port: "hello PEER" or an error name
    (ConnectionRefusedError for a reject, TimeoutError for a drop)."""
    return board.exec("python3", "-c", CLIENT, addr, str(port), host=host).stdout.strip()


def replug(board):
    """The LAN host's cable out and in: its DHCP client starts over."""
    board.exec("sh", "-c", "ip link set eth0 down && ip link set eth0 up", host="lan", check=True)


def lease_in(board, first, last, timeout=20):
    """Waits until the LAN host holds an address from first to last; returns it ("a.b.c.d/len")."""
    lo, hi = ipaddress.IPv4Address(first), ipaddress.IPv4Address(last)
    return board.wait_for(
        lambda: (a := board.addresses("eth0", host="lan"))
        and lo <= ipaddress.IPv4Interface(a[0]).ip <= hi and a[0],
        timeout, f"a LAN host lease in {first}-{last}")
