"""The `board` fixture: black-box tests of programs and daemons run in a simulated board.

    def test_x(board):
        r = board.exec("nvtool", "get", "SSID1")      # CompletedProcess, text
        board.sh("echo hi >/tmp/x")                   # sh -c inside the board
        board.ctl("carrier", "false")                 # a control file of the simulated tools
        assert "reboot" in board.actions()            # lines of the action log
        board.reboot("sleep 2 &&reboot &")            # runs it, waits for the next boot
        resp = board.http("GET", "/?opt=mininfo")     # .status .headers .body .text .json()

`board` is a fresh board per test; `module_board` is shared by a test module;
`board_factory()` starts more (each stopped at the end of the test).
The build tree is NEX_BUILD (default <repo>/build).
"""
import http.client
import json
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
sys.dont_write_bytecode = True
sys.path.insert(0, str(REPO / "sim"))
# Tests are in product/ (the programs and daemons) and simulator/ (the simulated
# board itself); what they share beside these fixtures is in helpers/, and the
# scripts they run inside a board are in in_board/.
sys.path.insert(0, str(Path(__file__).resolve().parent / "helpers"))
from simboard import layout  # noqa: E402
from simboard.manager import Board, BoardError  # noqa: E402


@dataclass
class Response:
    status: int
    headers: dict = field(default_factory=dict)  # lower-case names
    body: bytes = b""

    @property
    def text(self):
        return self.body.decode("utf-8", "replace")

    def json(self):
        return json.loads(self.body)


class BoardHandle:
    """A running board seen from a test."""

    def __init__(self, board: Board, port: int, ui_port=None):
        self._board = board
        self.port = port
        self.ui_port = ui_port  # the front web server (port 80), when the board runs it
        self.state = board.state
        self._reports_seen = set()

    # --- commands inside the board ---------------------------------------------

    def exec(self, *argv, input=None, timeout=60, check=False, cwd="/", host=None):
        """Runs argv inside the board, or with host="lan" / "wan" on the LAN host or on
        the provider beside it; returns a text CompletedProcess."""
        cmd = self._board.exec_argv([str(a) for a in argv], cwd=cwd, host=host)
        # Output goes to files, not pipes: a command that leaves a background
        # process behind ("daemon &") returns when it exits, not when that ends.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            r = subprocess.run(cmd, env=self._board.exec_env(host), input=input, text=True,
                               stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            r.stdout = out.read().decode("utf-8", "replace")
            r.stderr = err.read().decode("utf-8", "replace")
        if check:
            r.check_returncode()
        return r

    def sh(self, script, **kw):
        return self.exec("sh", "-c", script, **kw)

    def read(self, path):
        """A file inside the board (text); FileNotFoundError when it is missing."""
        r = self.exec("cat", "--", path)
        if r.returncode != 0:
            raise FileNotFoundError(f"{path} in board: {r.stderr.strip()}")
        return r.stdout

    def write(self, path, text):
        r = self.exec("sh", "-c", 'cat >"$1"', "sh", path, input=text)
        if r.returncode != 0:
            raise OSError(f"cannot write {path} in board: {r.stderr.strip()}")

    def exists(self, path):
        return self.exec("test", "-e", path).returncode == 0

    # --- the network ----------------------------------------------------------------

    def addresses(self, dev, host=None):
        """The IPv4 addresses of an interface ("a.b.c.d/len"), in the board or on a host."""
        out = self.exec("ip", "-4", "-o", "addr", "show", "dev", dev, host=host).stdout
        return [line.split()[3] for line in out.splitlines()]

    def lan_lease(self, timeout=20):
        """The LAN host's address once its DHCP client has one ("a.b.c.d/len")."""
        return self.wait_for(lambda: (a := self.addresses("eth0", host="lan")) and a[0],
                             timeout, "the LAN host's lease")

    def wait_wan(self, timeout=20):
        """Waits until eth1 has an address and the default route (with the factory DHCP
        WAN the lease comes from the provider shortly after boot); returns the address."""
        def up():
            a = self.addresses("eth1")
            return a and "default via" in self.exec("ip", "route", "show", "default").stdout and a[0]
        return self.wait_for(up, timeout, "the WAN address and default route")

    # --- simulated tools --------------------------------------------------------

    def ctl(self, name, text):
        """Writes the control file /sim/ctl/NAME that steers a simulated tool (atomically:
        programs polling it, such as the reset button watcher, never see it half written)."""
        path = self.state / "sim" / "ctl" / name
        tmp = path.with_name(f".{name}.tmp")
        tmp.write_text(text)
        tmp.replace(path)

    def actions(self):
        """Lines of the action log; bytes that are not UTF-8 read as U+DCxx."""
        return self._board.actions().decode("utf-8", "surrogateescape").splitlines()

    def wait_action(self, line, timeout=15):
        """Waits until the action log holds `line`; returns the log."""
        return self.wait_for(lambda: line in self.actions(), timeout, f"action {line!r}")

    def boots(self):
        try:
            return int((self.state / "boots").read_text())
        except (OSError, ValueError):
            return 0

    def wait_boots(self, n, timeout=20):
        """Waits until the board finished its n-th boot (1 = first; each reboot adds one)."""
        self.wait_for(lambda: self.boots() >= n, timeout, f"boot {n}")
        status = (self.state / "status").read_text().strip()
        assert status == "up", f"{status}\n{self.console()}"

    def reboot(self, command="reboot", timeout=20):
        """Runs a rebooting shell command inside and waits until the board is up again."""
        n = self.boots()
        self.sh(command)
        self.wait_boots(n + 1, timeout)

    def console(self):
        """init's and the daemons' output."""
        return self._board.console()

    @staticmethod
    def wait_for(pred, timeout=15, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            v = pred()
            if v:
                return v
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}")

    # --- the web daemon through the relay ----------------------------------------

    def http(self, method, path, body=None, headers=None, timeout=20):
        """One HTTP request to port 81 of the board (as LAN client 192.168.1.100)."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            r = conn.getresponse()
            return Response(r.status, {k.lower(): v for k, v in r.getheaders()}, r.read())
        finally:
            conn.close()

    def raw(self, data: bytes, timeout=20, half_close=False):
        """Sends raw bytes to port 81 and returns what the board sends back until it
        closes the connection (or until timeout: then what came so far). With
        half_close the sending side is shut after the data, as a peer that hangs up."""
        chunks = []
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            s.sendall(data)
            if half_close:
                s.shutdown(socket.SHUT_WR)
            try:
                while chunk := s.recv(65536):
                    chunks.append(chunk)
            except (socket.timeout, ConnectionResetError):
                pass
        return b"".join(chunks)

    def sanitizer_reports(self):
        """Sanitizer reports of the board's processes not returned before, as
        (file name, text)."""
        found = []
        directory = self.state / "sim" / "sanitizer"
        for f in sorted(directory.iterdir()) if directory.is_dir() else []:
            if f.name not in self._reports_seen:
                self._reports_seen.add(f.name)
                found.append((f.name, f.read_text(errors="replace")))
        return found

    def stop(self):
        if self._board.init_pid() is not None:
            self._board.stop()
        _running.discard(self)


def build_dir():
    return layout.build_dir()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Boards started and not yet stopped; a test fails when one of them wrote a
# sanitizer report while it ran.
_running = set()


def start_board(state, ui=False):
    """Boots a board in `state` (with ui, also its front web server); a board that does
    not come up fails the test with its log. The board comes with its network settled
    (the factory WAN's first lease from the provider)."""
    error = None
    for _ in range(5):  # a port chosen free may be taken before the relay binds it
        board = Board(state, build_dir())
        port = free_port()
        ui_port = free_port() if ui else None
        try:
            board.start(port, ui_port)
            handle = BoardHandle(board, port, ui_port)
            _running.add(handle)
            board.wait_network()
            return handle
        except BoardError as e:
            error = e
            if "is taken" not in str(e):
                break
    pytest.fail(f"board did not start: {error}", pytrace=False)


@pytest.fixture
def board_factory(tmp_path_factory):
    started = []

    def make():
        h = start_board(tmp_path_factory.mktemp("board"))
        started.append(h)
        return h

    yield make
    fail_on_reports([r for h in started for r in finish_board(h)])


@pytest.fixture
def board(board_factory):
    return board_factory()


@pytest.fixture(scope="module")
def module_board(tmp_path_factory):
    h = start_board(tmp_path_factory.mktemp("board"))
    yield h
    fail_on_reports(finish_board(h))


def finish_board(h):
    """Stops a board and removes its state dir; returns the sanitizer reports
    not seen before (a fixture fails with them after its last test)."""
    h.stop()
    reports = h.sanitizer_reports()
    shutil.rmtree(h.state, ignore_errors=True)
    return reports


def report_text(reports):
    return "\n".join(f"sanitizer report {name}:\n{text}" for name, text in reports)


def fail_on_reports(reports):
    if reports:
        pytest.fail(report_text(reports), pytrace=False)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A test whose boards wrote sanitizer reports fails with them; a failed test
    shows the end of its boards' console logs (daemon output)."""
    outcome = yield
    report = outcome.get_result()
    if report.when != "call":
        return
    reports = [r for h in list(_running) for r in h.sanitizer_reports()]
    if reports:
        report.outcome = "failed"
        report.longrepr = report_text(reports) + (f"\n\n{report.longrepr}"
                                                  if report.longrepr else "")
    if not report.failed:
        return
    for name, value in getattr(item, "funcargs", {}).items():
        if isinstance(value, BoardHandle):
            tail = "\n".join(value.console().splitlines()[-60:])
            report.sections.append((f"console of board {name} ({value.state})", tail))
