"""A Chromium on the board's LAN host, the owner's computer: it has its address from the
board's DHCP server and follows the router the way a real computer does (a LAN move
sends it to a new subnet at its next lease). The relay on the test's side of the board
cannot show that.

    chrome = LanChromium(board, flags)   # chromedriver and Chromium run on the LAN host
    chrome.driver                        # a selenium WebDriver for it
    chrome.quit()

chromedriver listens on the LAN host's loopback; the test reaches it through a
listening socket made on the test's side and handed to a forwarder that runs in the
LAN host's network namespace.
"""
import os
import signal
import socket
import subprocess
import time

DRIVER_PORT = 9515  # on the LAN host's loopback
START_WAIT = 30

# Accepts on the socket it was handed (its fd is the second argument) and joins every
# connection to chromedriver.
FORWARD = r"""
import socket, sys, threading
port, srv = int(sys.argv[1]), socket.socket(fileno=int(sys.argv[2]))
def pump(a, b):
    try:
        while (data := a.recv(65536)):
            b.sendall(data)
    except OSError:
        pass
    for s, how in ((b, socket.SHUT_WR), (a, socket.SHUT_RD)):
        try:
            s.shutdown(how)
        except OSError:
            pass
def join(client):
    try:
        driver = socket.create_connection(("127.0.0.1", port))
    except OSError:
        client.close()
        return
    threading.Thread(target=pump, args=(driver, client), daemon=True).start()
    pump(client, driver)
while True:
    c, _ = srv.accept()
    threading.Thread(target=join, args=(c,), daemon=True).start()
"""


class LanChromium:
    def __init__(self, board, flags):
        from selenium import webdriver
        self.procs = []
        inner = board._board
        # chromedriver (and the Chromium it starts) on the LAN host, as its own process
        # group so that it can be ended as a whole.
        self.procs.append(subprocess.Popen(
            inner.exec_argv(["chromedriver", f"--port={DRIVER_PORT}"], host="lan"),
            env=inner.exec_env("lan"), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        srv = socket.socket()
        srv.bind(("127.0.0.1", 0))
        srv.listen(16)
        self.procs.append(subprocess.Popen(
            ["/usr/bin/nsenter", "-t", str(inner.host_pid("lan")), "-n", "--",
             "/usr/bin/python3", "-c", FORWARD, str(DRIVER_PORT), str(srv.fileno())],
            stdin=subprocess.DEVNULL, pass_fds=(srv.fileno(),), start_new_session=True))
        url = f"http://127.0.0.1:{srv.getsockname()[1]}"
        srv.close()
        self._wait_ready(url)
        opts = webdriver.ChromeOptions()
        for flag in flags:
            opts.add_argument(flag)
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Remote(command_executor=url, options=opts)
        except Exception:
            self._end()
            raise

    def _wait_ready(self, url):
        import urllib.request
        deadline = time.monotonic() + START_WAIT
        while True:
            try:
                with urllib.request.urlopen(url + "/status", timeout=5) as r:
                    if b'"ready":true' in r.read().replace(b" ", b""):
                        return
            except OSError:
                pass
            if time.monotonic() > deadline or self.procs[0].poll() is not None:
                self._end()
                raise RuntimeError("chromedriver did not start on the LAN host")
            time.sleep(0.1)

    def _end(self):
        for p in self.procs:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            p.wait()

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self._end()
