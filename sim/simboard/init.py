"""PID 1 of a board: builds the board, boots the daemons, simulates reboots.

Run by the manager as `unshare --mount --pid --ipc --uts --net --fork ...`, with
CAP_SYS_TIME, CAP_SYS_BOOT and CAP_SYS_MODULE already out of the bounding set.
Signals: SIGUSR1 = reboot (the simulated `reboot` tool sends it), SIGTERM = halt.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

from . import cable, flash, front, layout, network, respawn, rootfs, services, svc

WEB_WAIT = 15.0       # seconds the web daemon gets to listen on port 81


class Init:
    def __init__(self, state, build):
        self.state = Path(state).resolve()
        self.build = Path(build)
        self.env = layout.board_env(self.build)
        self.state_fd = os.open(self.state, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        self.reboot_requested = False
        self.taps = {}
        self.cable = None
        self.boots = 0
        self.daemons = respawn.Supervisor(self.spawn, self.log)

    # Files in the state dir stay reachable through the descriptor after pivot_root.
    def _state_file(self, name, text):
        fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o644,
                     dir_fd=self.state_fd)
        with os.fdopen(fd, "w") as f:
            f.write(text)

    def status(self, text):
        self._state_file("status.tmp", text + "\n")
        os.rename("status.tmp", "status", src_dir_fd=self.state_fd, dst_dir_fd=self.state_fd)

    def log(self, msg):
        print(f"[board] {msg}", flush=True)

    def setup(self):
        ctl = self.state / "sim" / "ctl"
        has_5g = _ctl_value(ctl / "has_5g", "1") != "0"
        # The interfaces carry the factory MACs, as the flash readers report them.
        base = layout.base_mac(self.state)
        macs = flash.art_macs(self.state / "flash") or [layout.mac_plus(base, k)
                                                         for k in range(4)]
        socket.sethostname("OpenWrt")
        self.taps = network.setup(macs, has_5g)
        rootfs.build(self.state, self.build)
        os.environ.clear()
        os.environ.update(self.env)
        self.cable = self.start_cable(network.factory_mac(macs, has_5g, "eth1"))

    def start_cable(self, wan_mac):
        """The board-side process of the cables to the hosts; it outlives reboots.
        /sim/net/wan.mac keeps the WAN port's own MAC (the provider knows it, the
        network service restores it when a cloned MAC goes)."""
        shutil.rmtree(svc.NET_DIR, ignore_errors=True)
        os.makedirs(svc.NET_DIR)
        Path(svc.WAN_MAC).write_text(wan_mac + "\n")
        pid = os.fork()
        if pid == 0:
            try:
                for sig in (signal.SIGUSR1, signal.SIGTERM, signal.SIGCHLD):
                    signal.signal(sig, signal.SIG_DFL)
                os.setsid()
                cable.serve({"lan": self.taps["eth0"], "wan": self.taps["eth1"]})
            except BaseException:
                traceback.print_exc()
            finally:
                os._exit(1)
        return pid

    # --- daemons -------------------------------------------------------------

    def spawn(self, argv, stderr=None):
        return subprocess.Popen(argv, env=self.env, cwd="/", stdin=subprocess.DEVNULL,
                                stderr=stderr, start_new_session=True)

    def boot(self):
        """What the device's start-up scripts do: undo a change still awaiting
        confirmation (sysctld --boot), network, firewall and DHCP server from the
        configuration, then sysctld, webapid, stawatch and, when asked for, the
        front web server. None once they serve, else why they do not."""
        bindir = self.build / "bin"
        # Before the network, as the device's rollback init script (START=19):
        # a change still awaiting confirmation is undone.
        if (bindir / "sysctld").exists():
            try:
                subprocess.run([str(bindir / "sysctld"), "--boot"], env=self.env, cwd="/",
                               stdin=subprocess.DEVNULL, timeout=30, check=False)
            except subprocess.TimeoutExpired:
                self.log("sysctld --boot did not finish within 30 s")
        try:
            services.boot()
        except Exception as e:  # the board still boots; its console tells what failed
            self.log(f"network services failed: {type(e).__name__}: {e}")
        if (bindir / "sysctld").exists():
            self.daemons.start("sysctld", [str(bindir / "sysctld")])
        webapid = bindir / "webapid"
        if not webapid.exists():
            return f"{webapid} not found"
        with tempfile.TemporaryFile() as err:
            web = self.spawn([str(webapid)], stderr=err)
            self.spawn(["/sim/bin/stawatch"])
            failed = self._wait_web(web, err)
        if failed is None and front.enabled():
            failed = front.start(self.spawn, _listening)
        return failed

    def _wait_web(self, web, err):
        """webapid claims port 81 before it detaches, so the status of the process
        started here tells: 0 once the detached daemon listens, anything else a
        daemon that could not start, with the reason on its standard error."""
        try:
            status = web.wait(WEB_WAIT)
        except subprocess.TimeoutExpired:
            return f"webapid did not detach within {WEB_WAIT:.0f} s"
        err.seek(0)
        said = err.read().decode(errors="replace")
        sys.stdout.write(said)
        if status != 0:
            why = said.strip().splitlines()
            return f"webapid exited with status {status}" + (f": {why[-1]}" if why else "")
        if not _listening(layout.WEB_PORT):
            return "webapid detached but nothing listens on port 81"
        return None

    # --- reboot --------------------------------------------------------------

    def kill_all(self):
        """Kills every board process but init and the cables, until none is left."""
        for _ in range(200):
            pids = [int(p) for p in os.listdir("/proc")
                    if p.isdigit() and p != "1" and int(p) != self.cable]
            if not pids:
                return
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.reap()
            time.sleep(0.01)

    def reboot(self):
        time.sleep(0.1)  # lets the caller of `reboot` return, as the device's would
        self.log("reboot")
        self.daemons.clear()
        self.kill_all()
        # Nothing volatile survives a power cycle: files, shared memory, queues.
        for d in ("/tmp", "/var", "/dev/shm"):
            rootfs.wipe(d)
        for d in ("tmp", "var"):
            rootfs.seed_volatile("", d)
        subprocess.run(["ipcrm", "--all"], check=False)
        rootfs.reset_leds()
        err = self.boot()
        self.booted(err)

    def booted(self, err):
        """Counts finished boots in the state dir file "boots" (tests wait on it)."""
        self.boots += 1
        self.log("up" if err is None else f"boot failed: {err}")
        self.status("up" if err is None else f"failed: {err}")
        self._state_file("boots", f"{self.boots}\n")

    def reap(self):
        try:
            while True:
                pid, status = os.waitpid(-1, os.WNOHANG)
                if pid <= 0:
                    break
                self.daemons.exited(pid, status)
        except ChildProcessError:
            pass

    def run(self):
        signal.signal(signal.SIGUSR1, lambda *_: setattr(self, "reboot_requested", True))
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        signal.signal(signal.SIGCHLD, lambda *_: None)
        self.status("booting")
        try:
            self.setup()
            err = self.boot()
        except Exception as e:  # the manager shows this to the user
            err = f"{type(e).__name__}: {e}"
        if err is not None:
            self.log(f"boot failed: {err}")
            self.status(f"failed: {err}")
            return 1
        self.booted(None)
        while True:
            if self.reboot_requested:
                self.reboot_requested = False
                self.reboot()
            self.reap()
            self.daemons.tick()
            time.sleep(0.05)


def _ctl_value(path, default):
    try:
        return Path(path).read_text().strip()
    except OSError:
        return default


def _listening(port):
    """True when a TCP socket listens on port (read from the kernel, so the daemon
    sees no probe connection)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                next(f)
                for line in f:
                    fields = line.split()
                    if fields[3] == "0A" and int(fields[1].rsplit(":", 1)[1], 16) == port:
                        return True
        except OSError:
            pass
    return False


def main():
    state, build = sys.argv[1], sys.argv[2]
    sys.exit(Init(state, build).run())


if __name__ == "__main__":
    main()
