#!/usr/bin/python3
"""uci_faults.py: faults during UCI commits, run inside a board; prints what
happened as JSON for tests/board/product/test_faults.py to judge.

    uci_faults.py kill N         `uci commit` and `nvtool commit` killed (SIGKILL)
                                 after random delays, N times each
    uci_faults.py full           a commit into a full file system (tmpfs)
    uci_faults.py concurrent N   two processes committing different options of
                                 one package at once, N rounds each

The commits use a scratch config dir and the package "faultpkg" (staged in the
default save dir /tmp/.uci), and nvtool the board's /etc/config.
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from uci_kill_points import read  # beside this script, inside the board too

BUILD_BIN = os.path.join(os.environ.get("NEX_BUILD", ""), "bin")
UCI = os.path.join(BUILD_BIN, "uci")
NVTOOL = os.path.join(BUILD_BIN, "nvtool")
SAVE = "/tmp/.uci"
PKG = "faultpkg"
# Killed processes must not stop the world for a leak check on their way out.
os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"


def uci(conf, *args, **kw):
    return subprocess.run([UCI, "-c", conf, *args], capture_output=True, text=True, **kw)


def clear_staged():
    """Removes the package's change file and its commit mark."""
    for name in (PKG, f".{PKG}.commit"):
        try:
            os.unlink(os.path.join(SAVE, name))
        except FileNotFoundError:
            pass


def big_package(tag, n=1500):
    """A package large enough that writing it takes a while: n options in
    sections of 50, values that differ by tag."""
    out = []
    for s in range(n // 50):
        out.append(f"\nconfig item 's{s}'\n")
        out += [f"\toption o{i} '{tag}-{s}-{i}'\n" for i in range(50)]
    return "".join(out) + "\n"


def staged_changes(tag, n=1500):
    """The change file that turns big_package("old") into big_package(tag)."""
    return "".join(f"{PKG}.s{i // 50}.o{i % 50}='{tag}-{i // 50}-{i % 50}'\n" for i in range(n))


def reset(conf, text, changes):
    shutil.rmtree(conf, ignore_errors=True)
    os.makedirs(conf)
    with open(os.path.join(conf, PKG), "w") as f:
        f.write(text)
    os.makedirs(SAVE, exist_ok=True)
    clear_staged()
    with open(os.path.join(SAVE, PKG), "w") as f:
        f.write(changes)


def killed_run(argv, delay):
    """Starts argv, kills it after delay seconds; True when the kill came
    before it had finished."""
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    p.kill()
    return p.wait() == -9


def duration(argv, before):
    """Median life of argv from the moment it has started (as killed_run
    counts its delay); before() prepares each run."""
    times = []
    for _ in range(5):
        before()
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        t = time.monotonic()
        if p.wait():
            sys.exit(f"{argv} failed")
        times.append(time.monotonic() - t)
    return statistics.median(times)


def kill_uci(conf, n):
    old, new = big_package("old"), big_package("new")
    changes = staged_changes("new")
    argv = [UCI, "-c", conf, "commit", PKG]
    d = duration(argv, lambda: reset(conf, old, changes))
    result = {"duration": d, "runs": [], "new": None}
    reset(conf, old, changes)
    uci(conf, "commit", PKG, check=True)
    result["new_ok"] = read(os.path.join(conf, PKG)) == new
    for _ in range(n):
        reset(conf, old, changes)
        delay = random.uniform(0, d)
        killed = killed_run(argv, delay)
        text = read(os.path.join(conf, PKG))
        state = "old" if text == old else "new" if text == new else "other"
        show = uci(conf, "show", PKG)
        again = uci(conf, "commit", PKG)
        run = {"delay": round(delay, 4), "killed": killed, "state": state,
               "show_status": show.returncode, "show_err": show.stderr,
               "commit_status": again.returncode,
               "final_is_new": read(os.path.join(conf, PKG)) == new,
               "conf_files": sorted(os.listdir(conf)),
               "changes_left": uci(conf, "changes", PKG).stdout}
        if state == "other":
            run["text_head"] = (text or "")[:200]
        result["runs"].append(run)
    return result


def nvtool(*args):
    return subprocess.run([NVTOOL, *args], capture_output=True, text=True)


def nvtool_value(name):
    lines = nvtool("get", name).stdout.strip().splitlines()
    return lines[-1] if lines else ""


def kill_nvtool(n):
    """nvtool commit (every package of /etc/config) killed after random delays;
    the wireless package holds the staged SSID."""
    wireless = "/etc/config/wireless"
    old = read(wireless)
    nvtool("set", "SSID1=fault-new", "commit")
    new = read(wireless)
    packages = {name: read(os.path.join("/etc/config", name))
                for name in os.listdir("/etc/config")}

    def restore():
        with open(wireless, "w") as f:
            f.write(old)
        shutil.rmtree(SAVE, ignore_errors=True)
        nvtool("set", "SSID1=fault-new")

    d = duration([NVTOOL, "commit"], restore)
    result = {"duration": d, "runs": [], "new_differs": new != old}
    for _ in range(n):
        restore()
        delay = random.uniform(0, d)
        killed = killed_run([NVTOOL, "commit"], delay)
        text = read(wireless)
        state = "old" if text == old else "new" if text == new else "other"
        show = subprocess.run([UCI, "show"], capture_output=True, text=True)
        changed = sorted(name for name, text in packages.items()
                         if name != "wireless" and read(os.path.join("/etc/config", name)) != text)
        again = nvtool("commit")
        result["runs"].append({
            "delay": round(delay, 4), "killed": killed, "state": state,
            "show_status": show.returncode, "show_err": show.stderr[:300],
            "others_changed": changed, "commit_status": again.returncode,
            "value_after": nvtool_value("SSID1"),
            "stray": sorted(f for f in os.listdir("/etc/config")
                            if f.startswith(".") and not f.endswith(".lock"))})
    restore()
    shutil.rmtree(SAVE, ignore_errors=True)
    with open(wireless, "w") as f:
        f.write(old)
    return result


def full(conf):
    """A commit that needs more room than the file system has left."""
    os.makedirs(conf)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", conf], check=True)
    try:
        old = big_package("old", 100)  # about 3 KB; the new text is twice as long
        with open(os.path.join(conf, PKG), "w") as f:
            f.write(old)
        # Fill what is left, up to the last block.
        fd = os.open(os.path.join(conf, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"x" * 512):
                pass
        except OSError:
            pass
        os.close(fd)
        reset_save = staged_changes("much-longer-new-value", 100)
        os.makedirs(SAVE, exist_ok=True)
        with open(os.path.join(SAVE, PKG), "w") as f:
            f.write(reset_save)
        r = uci(conf, "commit", PKG)
        res = {"status": r.returncode, "stderr": r.stderr,
               "kept": read(os.path.join(conf, PKG)) == old,
               "conf_files": sorted(os.listdir(conf)),
               "changes_kept": uci(conf, "changes", PKG).stdout.count("\n")}
        os.unlink(os.path.join(conf, "filler"))
        r = uci(conf, "commit", PKG)
        res.update({"retry_status": r.returncode, "retry_stderr": r.stderr,
                    "retry_new": read(os.path.join(conf, PKG)) ==
                    big_package("much-longer-new-value", 100),
                    "retry_changes": uci(conf, "changes", PKG).stdout})
        return res
    finally:
        subprocess.run(["umount", conf], check=False)


def concurrent(conf, rounds):
    """Two writers of different options of one package, each committing after
    every set, started together; each checks its own value after its commit."""
    shutil.rmtree(conf, ignore_errors=True)
    os.makedirs(conf)
    with open(os.path.join(conf, PKG), "w") as f:
        f.write(big_package("old", 200))
    shutil.rmtree(SAVE, ignore_errors=True)
    start = threading.Barrier(2)
    seen = {}

    def writer(option):
        lost = []
        start.wait()
        for i in range(rounds):
            value = f"{option}-{i}"
            s = uci(conf, "set", f"{PKG}.s0.{option}={value}")
            c = uci(conf, "commit", PKG)
            got = uci(conf, "get", f"{PKG}.s0.{option}").stdout.strip()
            if s.returncode or c.returncode or got != value:
                lost.append({"round": i, "set": s.returncode, "commit": c.returncode,
                             "err": s.stderr + c.stderr, "got": got})
        seen[option] = lost

    threads = [threading.Thread(target=writer, args=(o,)) for o in ("a", "b")]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    final = {o: uci(conf, "get", f"{PKG}.s0.{o}").stdout.strip() for o in ("a", "b")}
    parsed = uci(conf, "show", PKG)
    return {"lost": seen, "final": final, "show_status": parsed.returncode,
            "untouched": uci(conf, "get", f"{PKG}.s0.o1").stdout.strip(),
            "changes_left": uci(conf, "changes").stdout}


def main():
    if not os.environ.get("BOARD_ROOT"):
        sys.exit("uci_faults.py runs inside a board only")
    mode = sys.argv[1]
    work = tempfile.mkdtemp(prefix="ucifaults.")
    conf = os.path.join(work, "config")
    try:
        if mode == "kill":
            n = int(sys.argv[2])
            out = {"uci": kill_uci(conf, n), "nvtool": kill_nvtool(max(n // 5, 5))}
        elif mode == "full":
            out = full(conf)
        elif mode == "concurrent":
            out = concurrent(conf, int(sys.argv[2]))
        else:
            sys.exit(f"unknown mode {mode}")
        json.dump(out, sys.stdout)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        clear_staged()


if __name__ == "__main__":
    main()
