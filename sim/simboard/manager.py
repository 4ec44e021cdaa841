"""The board commands: start, exec, stop, actions, run (see sim/README.md)."""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

from . import flash, hosts, layout, rootfs

BOOT_TIMEOUT = 40.0
HOST_WAIT = 20.0      # seconds `exec --host` waits for a host still starting
CAP_DROP = "-sys_time,-sys_boot,-sys_module"


class BoardError(Exception):
    pass


class Board:
    def __init__(self, state=None, build=None):
        self.build = Path(build).resolve() if build else layout.build_dir()
        self.state = Path(state).resolve() if state else self.build / "board"

    # --- bookkeeping ---------------------------------------------------------

    def _read(self, name):
        try:
            return (self.state / name).read_text().strip()
        except OSError:
            return None

    def init_pid(self):
        """Host pid of the running board's init, or None."""
        pid = self._read("init.pid")
        if not pid or not pid.isdigit():
            return None
        try:
            cmd = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        except OSError:
            return None
        return int(pid) if b"simboard.init" in cmd and os.fsencode(self.state) in cmd else None

    def port(self):
        p = self._read("port")
        return int(p) if p else None

    def ui_port(self):
        p = self._read("ui-port")
        return int(p) if p else None

    def console(self):
        return self._read("console.log") or ""

    def _require_running(self):
        pid = self.init_pid()
        if pid is None:
            raise BoardError(f"no board running in {self.state}")
        return pid

    # --- start ---------------------------------------------------------------

    def _prepare(self):
        _sweep(self.state)
        for name in STATE_FILES:
            (self.state / name).unlink(missing_ok=True)
        shutil.rmtree(self.state / "sim" / "net", ignore_errors=True)
        for d in ("root", "rw", "sim/ctl", "sim/bin", "sim/skel", "sim/sanitizer", "flash"):
            (self.state / d).mkdir(parents=True, exist_ok=True)
        (self.state / "sim" / "actions.log").touch()
        for name, text in DEFAULT_CTL.items():
            f = self.state / "sim" / "ctl" / name
            if not f.exists():
                f.write_text(text)

    def start(self, port=layout.DEFAULT_PORT, ui_port=None):
        """Boots the board; with ui_port the front web server (port 80) runs too and
        the host reaches it at 127.0.0.1:ui_port."""
        self.state.mkdir(parents=True, exist_ok=True)
        if self.init_pid() is not None:
            raise BoardError(f"a board is already running in {self.state} (port {self.port()})")
        _check_port_free(port)
        if ui_port:
            _check_port_free(ui_port)
        self._prepare()
        (self.state / "sim" / "ctl" / "front").write_text("1\n" if ui_port else "0\n")
        log = open(self.state / "console.log", "ab")
        flash.create(self.state / "flash", layout.base_mac(self.state), self.build, log)
        env = dict(os.environ, PYTHONPATH=str(layout.SIM_DIR), PYTHONDONTWRITEBYTECODE="1")
        unshare = subprocess.Popen(
            ["unshare", "--mount", "--pid", "--ipc", "--uts", "--net", "--fork",
             "--propagation", "private", "--kill-child",
             "setpriv", "--bounding-set", CAP_DROP,
             "/usr/bin/python3", "-m", "simboard.init", str(self.state), str(self.build)],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            env=env, start_new_session=True)
        log.close()
        (self.state / "unshare.pid").write_text(f"{unshare.pid}\n")
        try:
            init = self._wait_boot(unshare)
            (self.state / "init.pid").write_text(f"{init}\n")
            relay = self._start_relay(init, port)
            (self.state / "relay.pid").write_text(f"{relay}\n")
            (self.state / "port").write_text(f"{port}\n")
            if ui_port:
                relay = self._start_relay(init, ui_port, layout.FRONT_PORT)
                (self.state / "ui-relay.pid").write_text(f"{relay}\n")
                (self.state / "ui-port").write_text(f"{ui_port}\n")
        except BoardError:
            self._teardown()
            raise
        return unshare

    def _wait_boot(self, unshare):
        """Waits until the board is up. The hosts start as soon as the board's root
        and cables are there, so they come up while the daemons start."""
        deadline = time.monotonic() + BOOT_TIMEOUT
        init = None
        hosts_started = False
        while time.monotonic() < deadline:
            if unshare.poll() is not None:
                raise BoardError(f"board init ended (status {unshare.returncode})\n"
                                 + self.console())
            if init is None:
                init = _child_of(unshare.pid)
            status = self._read("status") or ""
            if not hosts_started and init is not None and (
                    status == "up" or (self.state / "sim" / "net" / "cable.sock").exists()):
                self._start_hosts(init)
                hosts_started = True
            if status == "up" and init is not None:
                return init
            if status.startswith("failed"):
                raise BoardError(f"board boot {status}\n" + self.console())
            time.sleep(0.02)
        raise BoardError("board boot timed out\n" + self.console())

    def _start_relay(self, init, port, target=layout.WEB_PORT):
        r, w = os.pipe()
        env = dict(os.environ, PYTHONPATH=str(layout.SIM_DIR), PYTHONDONTWRITEBYTECODE="1")
        with open(self.state / "relay.log", "ab") as log:
            relay = subprocess.Popen(
                ["/usr/bin/python3", "-m", "simboard.relay", str(init), str(port), str(w),
                 str(target)],
                pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                env=env, start_new_session=True)
        os.close(w)
        with os.fdopen(r) as f:
            answer = f.readline().strip()
        if answer != "ok":
            relay.wait()
            raise BoardError(answer or "port relay failed: " + (self._read("relay.log") or ""))
        return relay.pid

    def _start_hosts(self, init):
        """The LAN host and the provider; they come up in the background."""
        env = dict(os.environ, PYTHONPATH=str(layout.SIM_DIR), PYTHONDONTWRITEBYTECODE="1")
        with open(self.state / "hosts.log", "ab") as log:
            for name in hosts.NAMES:
                p = subprocess.Popen(hosts.command(name, init, self.state, self.build, CAP_DROP),
                                     stdin=subprocess.DEVNULL, stdout=log,
                                     stderr=subprocess.STDOUT, env=env, start_new_session=True)
                (self.state / f"host-{name}.pid").write_text(f"{p.pid}\n")

    def wait_network(self, timeout=10.0):
        """Waits (at most timeout seconds) until the network of the boot has settled:
        the WAN has its first lease from the provider, or its final state. The boot
        itself does not wait for it; tests that compare what the board reports from
        one moment to the next do."""
        wan = self.state / "sim" / "net" / "wan"
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if "waiting" not in wan.read_text():
                    return True
            except OSError:
                pass
            time.sleep(0.01)
        return False

    def host_pid(self, name):
        """Host pid of PID 1 of host NAME, waiting while it is still coming up."""
        self._require_running()
        deadline = time.monotonic() + HOST_WAIT
        while True:
            unshare = self._read(f"host-{name}.pid")
            child = _child_of(int(unshare)) if unshare and unshare.isdigit() else None
            if child and (self.state / "sim" / "net" / f"{name}.up").exists():
                return child
            if time.monotonic() > deadline:
                raise BoardError(f"host {name} of {self.state} is not up "
                                 f"(see {self.state / 'hosts.log'})")
            time.sleep(0.02)

    # --- stop ----------------------------------------------------------------

    def stop(self):
        self._require_running()
        self._teardown()

    def _teardown(self):
        """Kills relay and init; the kernel then ends every board process and drops
        the board's mounts, interfaces and message queues with its namespaces."""
        hosts_ = [f"host-{n}.pid" for n in hosts.NAMES]
        for name in ["relay.pid", "ui-relay.pid", *hosts_, "init.pid", "unshare.pid"]:
            pid = self._read(name)
            if pid and pid.isdigit():
                # The namespaces' first process (PID 1 there): its end ends the rest.
                child = _child_of(int(pid)) if name.startswith(("host-", "unshare")) else None
                _kill_wait(int(pid))
                if child:
                    _kill_wait(child)
        for name in STATE_FILES:
            (self.state / name).unlink(missing_ok=True)

    # --- exec ----------------------------------------------------------------

    def exec_argv(self, argv, cwd=None, host=None):
        """The host command line that runs argv inside the board, or on one of the
        hosts beside it (host "lan" or "wan")."""
        pid = self.host_pid(host) if host else self._require_running()
        cwd = cwd or os.getcwd()
        visible = rootfs.visible_host_paths(self.build)
        if not any(Path(cwd).is_relative_to(p) for p in visible):
            cwd = "/"
        # The directory is changed after entering: a directory opened on the host side
        # would not be found by getcwd inside the board.
        return ["/usr/bin/nsenter", "-t", str(pid), "-m", "-u", "-i", "-n", "-p", "-r", "-w",
                "--", "/usr/bin/setpriv", "--bounding-set", CAP_DROP, "--",
                "/bin/sh", "-c", 'cd -- "$1" && shift && exec "$@"', "sh", str(cwd), *argv]

    def exec_env(self, host=None):
        return hosts.host_env() if host else layout.board_env(self.build)

    def actions(self):
        """The action log as bytes: the tools record arguments as given, which
        need not be UTF-8."""
        try:
            return (self.state / "sim" / "actions.log").read_bytes()
        except OSError:
            raise BoardError(f"no board in {self.state}")


# Bookkeeping files of a running board, removed at start and stop.
STATE_FILES = ("status", "boots", "init.pid", "relay.pid", "ui-relay.pid", "unshare.pid", "port",
               "ui-port", *(f"host-{n}.pid" for n in hosts.NAMES))

# Control files behind fixed paths of the board, written at start when missing.
DEFAULT_CTL = {
    # /sys/kernel/debug/gpio: the second watched input (11) high, the reset
    # button (17, active low) released.
    "gpio": """\
GPIOs 0-22, ath79:
 gpio-11  (sysfs               ) in  hi
 gpio-17  (reset               ) in  hi
""",
    # /proc/bus/usb/devices: the root hub only, no modem plugged in.
    "usb-devices": """\
T:  Bus=01 Lev=00 Prnt=00 Port=00 Cnt=00 Dev#=  1 Spd=480  MxCh= 1
B:  Alloc=  0/800 us ( 0%), #Int=  0, #Iso=  0
D:  Ver= 2.00 Cls=09(hub  ) Sub=00 Prot=01 MxPS=64 #Cfgs=  1
""",
}


def _check_port_free(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind(("127.0.0.1", port))
    except OSError as e:
        raise BoardError(f"port {port} is taken: {e.strerror}")
    finally:
        s.close()


def _child_of(pid):
    try:
        kids = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    except OSError:
        return None
    return int(kids[0]) if kids else None


def _kill_wait(pid, timeout=5.0):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return
        except ChildProcessError:
            pass
        state = _proc_state(pid)
        if state is None or state == "Z":
            return
        time.sleep(0.01)


def _sweep(state, timeout=5.0):
    """Ends what is left of a board's helpers on the host: any process that
    names the board's state directory (a host or cable process that was still
    starting when its parent went), other than this process and its parents."""
    ours = set()
    pid = os.getpid()
    while pid > 1:
        ours.add(pid)
        try:
            pid = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            break
    key = str(state).encode()

    def names_state(arg):
        return arg == key or arg.startswith(key + b"/")

    for p in Path("/proc").iterdir():
        if not p.name.isdigit() or int(p.name) in ours:
            continue
        try:
            if any(names_state(a) for a in (p / "cmdline").read_bytes().split(b"\0")):
                _kill_wait(int(p.name), timeout)
        except OSError:
            pass


def _proc_state(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


# --- command line ------------------------------------------------------------

def _parser():
    p = argparse.ArgumentParser(prog="sim/board", description="The simulated router board.")
    sub = p.add_subparsers(dest="cmd", required=True, metavar="COMMAND")
    for name, helptext, ui_port in (
            ("start", "boot a board in the background", None),
            ("run", "boot a board and show the daemons' output until ^C", layout.DEFAULT_UI_PORT)):
        c = sub.add_parser(name, help=helptext)
        c.add_argument("--port", type=int, default=layout.DEFAULT_PORT)
        c.add_argument("--ui-port", type=int, default=ui_port,
                       help="host port of the board's web interface"
                            f" (default {layout.DEFAULT_UI_PORT} with run; start: none)")
        c.add_argument("--state")
    for name, helptext in (("stop", "stop a board and remove what it mounted or created"),
                           ("actions", "print the action log")):
        c = sub.add_parser(name, help=helptext)
        c.add_argument("--state")
    c = sub.add_parser("exec", help="run a command inside a board or on a host beside it")
    c.add_argument("--state")
    c.add_argument("--host", choices=hosts.NAMES,
                   help="run it on the LAN host or on the provider (WAN side)")
    c.add_argument("argv", nargs=argparse.REMAINDER)
    return p


def _run_foreground(board, port, ui_port):
    # ^C (SIGINT) is how run is stopped, also when it was started from a script's
    # background job, which inherits SIGINT ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    board.start(port, ui_port)
    ui = f"; web interface: open http://127.0.0.1:{ui_port}/" if ui_port else ""
    print(f"board up: web daemon (port 81) at 127.0.0.1:{port}{ui} (state {board.state});"
          " ^C stops it", flush=True)
    # ^C may come while tail is being started: tail is started inside the try,
    # and ends with this process in any case.
    tail = None
    try:
        tail = subprocess.Popen(["tail", f"--pid={os.getpid()}", "-n", "+1", "-f",
                                 str(board.state / "console.log")])
        while board.init_pid() is not None:
            time.sleep(0.5)
    except KeyboardInterrupt:
        pass
    finally:
        if tail:
            tail.terminate()
        board._teardown()
    return 0


def main(argv=None):
    args = _parser().parse_args(argv)
    board = Board(args.state)
    try:
        if args.cmd == "start":
            board.start(args.port, args.ui_port)
            print(f"board up: 127.0.0.1:{args.port} -> port 81 (state {board.state})")
            if args.ui_port:
                print(f"web interface: http://127.0.0.1:{args.ui_port}/")
        elif args.cmd == "run":
            return _run_foreground(board, args.port, args.ui_port)
        elif args.cmd == "stop":
            board.stop()
        elif args.cmd == "actions":
            sys.stdout.buffer.write(board.actions())
        elif args.cmd == "exec":
            argv = args.argv[1:] if args.argv[:1] == ["--"] else args.argv
            if not argv:
                raise BoardError("exec needs a command")
            cmd = board.exec_argv(argv, host=args.host)
            os.execve(cmd[0], cmd, board.exec_env(args.host))
    except BoardError as e:
        print(f"sim/board: {e}", file=sys.stderr)
        return 1
    return 0
