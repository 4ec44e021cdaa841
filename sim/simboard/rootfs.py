"""The board's root: a private tree entered with pivot_root.

Host /usr is seen through an overlay that adds the simulated tools at their
fixed paths; /etc and /webs are overlays of the skeleton over the host's /etc
(so passwd, ld.so.cache and the alternatives stay usable) with the changes kept
in a tmpfs that lives as long as the board; /tmp, /var, /run, /dev and the
board's /sys are fresh tmpfs or kernel mounts. The repository and the build tree
keep their host paths so programs and tests are found where the host has them.
"""
import os
import shutil
from pathlib import Path

from . import layout
from .syscalls import MS_NODEV, MS_NOSUID, bind, mount, pivot_root, umount

# Tool scripts the callers run by absolute path.
USR_TOOLS = {"sbin": ["sysupgrade", "fwverify", "reboot", "firstboot", "jffs2reset", "mtd"]}
INIT_SCRIPTS = ["network", "dnsmasq", "ddns", "sysntpd", "firewall"]
DEV_NODES = ["null", "zero", "full", "random", "urandom", "tty"]
LEDS = ["ap147:green:start", "ap147:green:extred"]
LED_FILES = {"brightness": "0\n", "trigger": "none\n", "delay_on": "500\n", "delay_off": "500\n"}


def _mkdir(p):
    Path(p).mkdir(parents=True, exist_ok=True)
    return str(p)


def _tmpfs(target, mode="755"):
    mount("tmpfs", _mkdir(target), "tmpfs", MS_NOSUID | MS_NODEV, f"mode={mode}")


def _overlay(target, lowers, upper_base):
    lowers = [str(p) for p in lowers if Path(p).is_dir()]
    upper, work = _mkdir(f"{upper_base}/upper"), _mkdir(f"{upper_base}/work")
    mount("overlay", _mkdir(target), "overlay", 0,
          f"lowerdir={':'.join(lowers)},upperdir={upper},workdir={work}")


def _tool_layers(layers):
    """Symlinks to /sim/bin for the tools that live at fixed paths."""
    for sub, names in USR_TOOLS.items():
        for n in names:
            os.symlink(f"/sim/bin/{n}", f"{_mkdir(f'{layers}/usr/{sub}')}/{n}")
    for n in INIT_SCRIPTS:
        os.symlink("/sim/bin/initscript", f"{_mkdir(f'{layers}/etc/init.d')}/{n}")
    # The init scripts of the network services are Python modules of this package.
    os.symlink(layout.SIM_DIR / "simboard",
               f"{_mkdir(f'{layers}/usr/lib/python3/dist-packages')}/simboard")
    _mkdir(f"{layers}/webs")


def _host_top(root):
    """The merged-usr symlinks (/bin -> usr/bin, ...) as the host has them."""
    for entry in os.scandir("/"):
        if entry.is_symlink():
            os.symlink(os.readlink(entry.path), f"{root}/{entry.name}")


def visible_host_paths(build):
    """Host directories the board shows at their own paths (repository, build tree)."""
    paths = [layout.REPO]
    if not Path(build).is_relative_to(layout.REPO):
        paths.append(Path(build))
    uci = os.environ.get("NEX_UCI")  # another `uci` for the board (layout.board_path)
    if uci and not any(Path(uci).resolve().is_relative_to(p) for p in paths):
        paths.append(Path(uci).resolve())
    return paths


def bind_host_paths(root, build):
    for p in visible_host_paths(build):
        bind(str(p), _mkdir(f"{root}{p}"), recursive=True)


def seed_volatile(root, sub):
    """Copies the skeleton's files for /tmp or /var into the fresh tmpfs."""
    src = layout.SKELETON / sub
    if src.is_dir():
        shutil.copytree(src, f"{root}/{sub}", symlinks=True, dirs_exist_ok=True)
    if sub == "var":
        for d in ("run", "lock", "log", "state"):
            _mkdir(f"{root}/var/{d}")


def _sys(root):
    """Kernel sysfs of the board's netns, with a writable /sys/class holding net and leds.
    class/net holds symlinks to the interfaces made at boot; a test may remove one
    (wifi1: a board without 5 GHz radio)."""
    sysdir = f"{root}/sys"
    mount("sysfs", _mkdir(sysdir), "sysfs", MS_NOSUID | MS_NODEV)
    net = {e.name: os.readlink(e.path) for e in os.scandir(f"{sysdir}/class/net")}
    _tmpfs(f"{sysdir}/class")
    for name, target in net.items():
        os.symlink(target, f"{_mkdir(f'{sysdir}/class/net')}/{name}")
    reset_leds(sysdir)
    _tmpfs(f"{sysdir}/kernel/debug", "700")
    os.symlink("/sim/ctl/gpio", f"{sysdir}/kernel/debug/gpio")


def _proc_bus(root):
    """/proc/bus/usb/devices (the USB topology) comes from the control file usb-devices."""
    if Path(f"{root}/proc/bus").is_dir():
        _tmpfs(f"{root}/proc/bus")
        os.symlink("/sim/ctl/usb-devices", f"{_mkdir(f'{root}/proc/bus/usb')}/devices")


def reset_leds(sysdir="/sys"):
    for led in LEDS:
        d = _mkdir(f"{sysdir}/class/leds/{led}")
        for f, v in LED_FILES.items():
            Path(d, f).write_text(v)


def _dev(root):
    dev = f"{root}/dev"
    _tmpfs(dev)
    for n in DEV_NODES + ["net/tun"]:
        _mkdir(Path(f"{dev}/{n}").parent)
        Path(f"{dev}/{n}").touch()
        bind(f"/dev/{n}", f"{dev}/{n}")
    for n, t in (("fd", "/proc/self/fd"), ("stdin", "/proc/self/fd/0"),
                 ("stdout", "/proc/self/fd/1"), ("stderr", "/proc/self/fd/2")):
        os.symlink(t, f"{dev}/{n}")
    _tmpfs(f"{dev}/shm", "1777")
    try:
        mount("devpts", _mkdir(f"{dev}/pts"), "devpts", MS_NOSUID,
              "newinstance,ptmxmode=0666,mode=620")
        os.symlink("pts/ptmx", f"{dev}/ptmx")
    except OSError:
        pass  # no pseudo terminals: only interactive shells miss them


def build(state, build_dir):
    """Mounts the board root under state/root and pivots into it."""
    state = Path(state)
    root, rw = str(state / "root"), str(state / "rw")
    _tmpfs(root)
    _tmpfs(rw)
    _tool_layers(f"{rw}/layers")
    _host_top(root)
    _overlay(f"{root}/usr", [f"{rw}/layers/usr", "/usr"], f"{rw}/usr")
    _overlay(f"{root}/etc", [f"{rw}/layers/etc", layout.SKELETON / "etc", "/etc"], f"{rw}/etc")
    for name in layout.SECRET_CONFIGS:
        os.chmod(f"{root}/etc/config/{name}", 0o600)
    _overlay(f"{root}/webs", [layout.SKELETON / "webs", layout.UI_DIR, f"{rw}/layers/webs"],
             f"{rw}/webs")
    if Path("/opt").is_dir():
        bind("/opt", _mkdir(f"{root}/opt"), readonly=True)
    for d in ("tmp", "var", "run"):
        _tmpfs(f"{root}/{d}", "1777" if d == "tmp" else "755")
    _mkdir(f"{root}/root")
    bind_host_paths(root, build_dir)
    seed_volatile(root, "tmp")
    seed_volatile(root, "var")
    bind(str(state / "flash"), _mkdir(f"{root}/board"))
    bind(str(state / "sim"), _mkdir(f"{root}/sim"))
    bind(str(layout.TOOLS), _mkdir(f"{root}/sim/bin"), readonly=True)
    if layout.SKELETON.is_dir():
        bind(str(layout.SKELETON), _mkdir(f"{root}/sim/skel"), readonly=True)
    _dev(root)
    _sys(root)
    mount("proc", _mkdir(f"{root}/proc"), "proc", MS_NOSUID | MS_NODEV)
    _proc_bus(root)
    os.chdir(root)
    _mkdir(f"{root}/.oldroot")
    pivot_root(".", ".oldroot")
    os.chdir("/")
    umount("/.oldroot")
    os.rmdir("/.oldroot")


def mount_points():
    with open("/proc/self/mountinfo") as f:
        return {line.split()[4] for line in f}


def wipe(path, mounts=None):
    """Empties a directory but keeps mount points inside it (the repository may be under /tmp)."""
    mounts = mount_points() if mounts is None else mounts
    for entry in os.scandir(path):
        p = entry.path
        if p in mounts:
            continue
        if any(m.startswith(p + "/") for m in mounts):
            wipe(p, mounts)
        elif entry.is_dir(follow_symlinks=False):
            shutil.rmtree(p, ignore_errors=True)
        else:
            os.unlink(p)
