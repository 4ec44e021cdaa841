"""The board's front web server: lighttpd on port 80 with /etc/lighttpd/lighttpd.conf
(the management interface from /webs, the API proxied to the web daemon on port 81).

Started at every boot when the control file "front" holds 1 (the manager writes it
when a UI port is asked for), so boards that only test the daemons boot without it.
"""
import shutil
import time
from pathlib import Path

from . import layout

CONF = "/etc/lighttpd/lighttpd.conf"
WAIT = 10.0  # seconds lighttpd gets to listen


def enabled(ctl="/sim/ctl/front"):
    try:
        return Path(ctl).read_text().strip() == "1"
    except OSError:
        return False


def start(spawn, listening):
    """Starts lighttpd in the foreground mode of a supervised service; returns None
    once port 80 listens, else the reason it does not."""
    exe = shutil.which("lighttpd", path="/usr/sbin:/usr/bin")
    if exe is None:
        return "lighttpd is not installed (scripts/deps.sh installs it)"
    server = spawn([exe, "-D", "-f", CONF])
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if listening(layout.FRONT_PORT):
            return None
        if server.poll() is not None:
            return f"lighttpd exited with status {server.returncode}"
        time.sleep(0.02)
    return f"port {layout.FRONT_PORT} did not answer"
