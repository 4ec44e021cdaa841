"""What the board's services share: daemons by pid file, `ip` batches, small files, notes."""
import ipaddress
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

NET_DIR = "/sim/net"   # the board's network bookkeeping (host side: STATE/sim/net)
WAN_MAC = f"{NET_DIR}/wan.mac"  # eth1's own MAC


def note(msg):
    """A line on the board's console (init's and the daemons' output)."""
    print(f"[net] {msg}", file=sys.stderr, flush=True)


def write_file(path, text):
    """Replaces a file whole, so readers never see it half written."""
    p = Path(path)
    p.parent.mkdir(parents=True, exist_ok=True)
    tmp = p.with_name(f".{p.name}.tmp")
    tmp.write_text(text)
    tmp.replace(p)


def ip_batch(cmds):
    """Runs `ip` commands for IPv4 (IPv6 link-local addresses stay); one that fails (a
    route already gone) does not stop the rest."""
    if cmds:
        subprocess.run(["ip", "-4", "-force", "-batch", "-"], input="\n".join(cmds) + "\n",
                       text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def spawn(argv, log, env=None):
    """Starts a daemon in its own session, its output in the log file; returns its pid."""
    Path(log).parent.mkdir(parents=True, exist_ok=True)
    with open(log, "ab") as out:
        p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                             env=env, start_new_session=True, cwd="/")
    return p.pid


def pid_of(pidfile, name):
    """The pid in the file when a process of that name still runs under it (not a zombie)."""
    try:
        pid = int(Path(pidfile).read_text().split()[0])
        comm, rest = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)
    except (OSError, ValueError, IndexError):
        return None
    if comm.split("(", 1)[-1] != name[:15] or rest.split()[0] == "Z":
        return None
    return pid


def stop_pidfile(pidfile, name, timeout=3.0):
    """Ends the daemon `name` of a pid file and waits until it is gone."""
    pid = pid_of(pidfile, name)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        if pid is None:
            break
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + timeout
        while pid_of(pidfile, name) == pid and time.monotonic() < deadline:
            _reap(pid)
            time.sleep(0.01)
        pid = pid_of(pidfile, name)
    Path(pidfile).unlink(missing_ok=True)


def _reap(pid):
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def ipv4(text):
    try:
        return ipaddress.IPv4Address(text.strip())
    except ValueError:
        return None


def ipv4_net(addr, mask):
    """IPv4Interface for an address and a dotted or numeric mask; None when invalid."""
    try:
        return ipaddress.IPv4Interface(f"{addr.strip()}/{mask.strip()}")
    except ValueError:
        return None


def mac_ok(text):
    parts = text.strip().split(":")
    return len(parts) == 6 and all(len(p) == 2 and all(c in "0123456789abcdefABCDEF" for c in p)
                                   for p in parts)
