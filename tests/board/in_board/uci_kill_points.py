#!/usr/bin/python3
"""uci_kill_points.py: kills `uci commit` at each of its system calls in turn
and prints, as JSON, what readers and the following commands see each time.

Runs inside a board only (it uses the default save dir /tmp/.uci and a
scratch config dir); tests/board/product/test_uci.py runs it and judges the result.
Each kill point is "NAME#N", the N-th call of system call NAME, where strace
delivers SIGKILL before the call runs. After the kill it records the package
file, `uci show` and `uci changes`, then runs a further `uci add_list` and
`uci commit` and records the package file and the files left in the config
and save dirs. The first kill point that leaves the new package behind with
its change file still marked is taken again with the recovering commit
killed at each of its calls.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

UCI = os.path.join(os.environ.get("NEX_BUILD", ""), "bin", "uci")
SAVE = "/tmp/.uci"
INITIAL = "config iface 'lan'\n\tlist dns 'one'\n\toption proto 'static'\n"
STAGE = [["add_list", "net.lan.dns=two"], ["set", "net.lan.proto=dhcp"],
         ["add", "net", "host"], ["set", "net.@host[-1].name=h"]]
LATER = ["add_list", "net.lan.dns=three"]
# Under strace: leak checking stops the world with ptrace, which strace holds.
TRACED_ENV = dict(os.environ,
                  ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
CALL = re.compile(r"^\d+\s+(\w+)\(")


def uci(conf, *args):
    return subprocess.run([UCI, "-c", conf, *args], capture_output=True, text=True)


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


def reset(conf, staged):
    """The initial package with the changes staged; returns the change file."""
    shutil.rmtree(conf, ignore_errors=True)
    os.makedirs(conf)
    with open(os.path.join(conf, "net"), "w") as f:
        f.write(INITIAL)
    shutil.rmtree(SAVE, ignore_errors=True)
    os.makedirs(SAVE)
    if staged is None:
        for args in STAGE:
            r = uci(conf, *args)
            if r.returncode:
                sys.exit(f"staging {args} failed: {r.stderr}")
        return read(os.path.join(SAVE, "net"))
    with open(os.path.join(SAVE, "net"), "w") as f:
        f.write(staged)
    return staged


def commit_argv(conf, inject=None):
    argv = ["strace", "-f", "-qq"]
    if inject:
        name, n = inject
        argv += ["-o", "/dev/null", "-e", f"trace={name}",
                 "-e", f"inject={name}:signal=SIGKILL:when={n}"]
    return argv


def calls_of_commit(conf, trace):
    """The kill points of one commit: every call from its first use of the
    config or save dir on (before that only the loader and start-up run)."""
    r = subprocess.run(commit_argv(conf) + ["-o", trace, UCI, "-c", conf, "commit", "net"],
                       capture_output=True, text=True, env=TRACED_ENV)
    if r.returncode:
        sys.exit(f"traced commit failed: {r.stderr}")
    seen, points, started = {}, [], False
    for line in read(trace).splitlines():
        m = CALL.match(line)
        if not m:
            continue
        name = m.group(1)
        seen[name] = seen.get(name, 0) + 1
        started = started or (name != "execve" and (conf in line or SAVE in line))
        if started:
            points.append((name, seen[name]))
    return points


def killed_commit(conf, point):
    r = subprocess.run(commit_argv(conf, point) + [UCI, "-c", conf, "commit", "net"],
                       capture_output=True, text=True, env=TRACED_ENV)
    return r.returncode != 0


def observe(conf):
    pkg = read(os.path.join(conf, "net"))
    return {"package": pkg, "show": uci(conf, "show", "net").stdout,
            "changes": uci(conf, "changes", "net").stdout,
            "marked": os.path.exists(os.path.join(SAVE, ".net.commit"))}


def finish(conf, obs):
    """A save and a commit after the kill: what they make of it."""
    later = uci(conf, *LATER)
    done = uci(conf, "commit", "net")
    obs.update({"later_status": later.returncode, "commit_status": done.returncode,
                "final": read(os.path.join(conf, "net")),
                "conf_files": sorted(os.listdir(conf)), "save_files": sorted(os.listdir(SAVE)),
                "save_text": read(os.path.join(SAVE, "net"))})
    return obs


def main():
    if not os.environ.get("BOARD_ROOT"):
        sys.exit("uci_kill_points.py runs inside a board only (it uses /tmp/.uci)")
    work = tempfile.mkdtemp(prefix="ucikill.")
    conf = os.path.join(work, "config")
    trace = os.path.join(work, "trace")
    try:
        staged = reset(conf, None)
        ref = {"initial": INITIAL, "staged_changes": uci(conf, "changes", "net").stdout,
               "staged_show": uci(conf, "show", "net").stdout}
        points = calls_of_commit(conf, trace)
        ref["new"] = read(os.path.join(conf, "net"))
        ref["new_show"] = uci(conf, "show", "net").stdout
        finish(conf, ref)

        results, recovery_from = [], None
        for point in points:
            reset(conf, staged)
            obs = {"point": "%s#%d" % point, "killed": killed_commit(conf, point)}
            obs.update(observe(conf))
            if recovery_from is None and obs["marked"] and obs["package"] == ref["new"]:
                recovery_from = point
            results.append(finish(conf, obs))

        recovery = []
        if recovery_from:
            reset(conf, staged)
            killed_commit(conf, recovery_from)
            for point in calls_of_commit(conf, trace):
                reset(conf, staged)
                killed_commit(conf, recovery_from)
                obs = {"point": "%s#%d" % point, "killed": killed_commit(conf, point)}
                obs.update(observe(conf))
                recovery.append(finish(conf, obs))
        json.dump({"reference": ref, "points": results, "recovery_from":
                   recovery_from and "%s#%d" % recovery_from, "recovery": recovery}, sys.stdout)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(SAVE, ignore_errors=True)


if __name__ == "__main__":
    main()
