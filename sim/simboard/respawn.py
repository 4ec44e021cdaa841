"""Respawn of the board's daemons, as procd does it for an init script that asks
with `procd_set_param respawn [threshold [timeout [retry]]]` (defaults 3600 5 5):
a daemon that ends is started again `timeout` seconds later; one that ran for
less than `threshold` seconds counts as a crash, and after more than `retry`
crashes in a row (0: no limit) it stays down. The init scripts are the
package's (package/files/NAME.init).

Control file `respawn`: `timeout=SECONDS` replaces every script's timeout
(tests use it so as not to wait 5 s for a daemon they killed)."""
import os
import re
import time
from dataclasses import dataclass
from pathlib import Path

from . import layout

INIT_SCRIPTS = layout.REPO / "package" / "files"
CTL = Path(layout.BOARD_SIM) / "ctl" / "respawn"
DEFAULTS = (3600, 5, 5)
RESPAWN = re.compile(r"^\s*procd_set_param\s+respawn\b(.*)$", re.M)


def policy(name, scripts=INIT_SCRIPTS):
    """(threshold, timeout, retry) from NAME.init, or None when it asks for no respawn."""
    try:
        text = (Path(scripts) / f"{name}.init").read_text()
    except OSError:
        return None
    m = RESPAWN.search(text)
    if not m:
        return None
    given = [int(w) for w in m.group(1).split("#", 1)[0].split()[:3]]
    return tuple(given) + DEFAULTS[len(given):]


def _timeout_override():
    try:
        for line in CTL.read_text().splitlines():
            key, _, value = line.partition("=")
            if key.strip() == "timeout":
                return float(value)
    except (OSError, ValueError):
        pass
    return None


@dataclass
class Daemon:
    name: str
    argv: list
    threshold: int
    timeout: int
    retry: int
    pid: int = 0
    started: float = 0.0
    crashes: int = 0
    due: float = 0.0  # when it is to start again; 0 while it runs


class Supervisor:
    """The daemons init started that their init scripts ask to respawn."""

    def __init__(self, spawn, log):
        self._spawn = spawn   # argv -> Popen
        self._log = log
        self._daemons = {}    # name -> Daemon

    def start(self, name, argv):
        """Starts a daemon, watched when its init script asks for respawn."""
        p = self._spawn(argv)
        rule = policy(name)
        if rule is not None:
            self._daemons[name] = Daemon(name, argv, *rule, pid=p.pid, started=time.monotonic())
        return p

    def clear(self):
        """Forgets every daemon (the board reboots: they are killed on purpose)."""
        self._daemons.clear()

    def exited(self, pid, status):
        """init reaped pid with wait status `status`."""
        d = next((d for d in self._daemons.values() if d.pid == pid and not d.due), None)
        if d is None:
            return
        now = time.monotonic()
        d.crashes = d.crashes + 1 if now - d.started < d.threshold else 0
        how = (f"killed by signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status)
               else f"exited with status {os.WEXITSTATUS(status)}")
        if d.retry and d.crashes > d.retry:
            self._log(f"{d.name} {how}: crashed {d.crashes} times, left down")
            del self._daemons[d.name]
            return
        timeout = _timeout_override()
        timeout = d.timeout if timeout is None else timeout
        self._log(f"{d.name} {how}: starting it again in {timeout:g} s")
        d.due = now + timeout

    def tick(self):
        """Starts again the daemons whose time has come."""
        now = time.monotonic()
        for d in self._daemons.values():
            if d.due and now >= d.due:
                d.pid = self._spawn(d.argv).pid
                d.started, d.due = now, 0.0
