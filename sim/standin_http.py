"""Stand-in for a web daemon that is not built yet: answers every request on port 81
with an empty JSON object, so a board still boots and its relay can be tested."""
import socket
import threading

REPLY = (b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n"
         b"Connection: close\r\n\r\n{}")


def serve(conn):
    with conn:
        conn.settimeout(5)
        data = b""
        try:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
            conn.sendall(REPLY)
        except OSError:
            pass


def main():
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", 81))
    srv.listen(64)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
