"""Faults during configuration writes: processes killed in the middle of a
commit, a full file system, two writers at once, a power cut after a page write.
No fault may leave a package unreadable or half-written, or lose a change.

Scaled down for `make test`; NEX_FAULT_FULL=1 runs the full counts (1000 kills
of `uci commit`, 200 of `nvtool commit`, 200 concurrent rounds, 20 power cuts).
"""
import json
import os
import random
import urllib.parse
from pathlib import Path

import pytest

FULL = os.environ.get("NEX_FAULT_FULL") == "1"
KILLS = 1000 if FULL else 40
ROUNDS = 200 if FULL else 15
POWER_CUTS = 20 if FULL else 3
SCRIPT = Path(__file__).parents[1] / "in_board" / "uci_faults.py"


def faults(board, *args, timeout=900):
    r = board.exec("/usr/bin/python3", SCRIPT, *args, timeout=timeout)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def test_commit_killed_at_random_points_leaves_old_or_new_package(module_board):
    out = faults(module_board, "kill", str(KILLS))
    u = out["uci"]
    assert u["new_ok"]
    for run in u["runs"]:
        where = f"uci commit killed after {run['delay']} s"
        assert run["state"] in ("old", "new"), (where, run)
        assert (run["show_status"], run["show_err"]) == (0, ""), (where, run)
        # The next commit finishes the job: the new text, each change applied
        # once, nothing staged and nothing left beside the package.
        assert run["commit_status"] == 0 and run["final_is_new"], (where, run)
        assert run["changes_left"] == "", (where, run)
        assert run["conf_files"] == [".faultpkg.lock", "faultpkg"], (where, run)
    states = [r["state"] for r in u["runs"] if r["killed"]]
    # The delays span the whole commit: some kills land before the rename.
    assert "old" in states, u["runs"]
    print(f"uci commit ({u['duration'] * 1000:.1f} ms): {len(u['runs'])} runs, {len(states)} "
          f"killed before the end: {states.count('old')} left the old package, "
          f"{states.count('new')} the new one")

    n = out["nvtool"]
    assert n["new_differs"]
    for run in n["runs"]:
        where = f"nvtool commit killed after {run['delay']} s"
        assert run["state"] in ("old", "new"), (where, run)
        assert (run["show_status"], run["show_err"]) == (0, ""), (where, run)
        assert run["others_changed"] == [], (where, run)
        assert run["commit_status"] == 0 and run["value_after"] == "fault-new", (where, run)
        assert run["stray"] == [], (where, run)
    states = [r["state"] for r in n["runs"] if r["killed"]]
    print(f"nvtool commit ({n['duration'] * 1000:.1f} ms): {len(n['runs'])} runs, {len(states)} "
          f"killed: {states.count('old')} old, {states.count('new')} new")


def test_commit_into_full_file_system_fails_and_keeps_old_package(module_board):
    out = faults(module_board, "full")
    assert out["status"] == 1, out
    assert "No space left on device" in out["stderr"], out
    assert out["kept"], out
    assert out["conf_files"] == [".faultpkg.lock", "faultpkg", "filler"], out
    assert out["changes_kept"] == 100, out  # still staged, nothing lost
    # Once there is room again the same changes commit.
    assert (out["retry_status"], out["retry_stderr"]) == (0, ""), out
    assert out["retry_new"] and out["retry_changes"] == "", out
    print(f"commit into a full file system: status {out['status']} "
          f"({out['stderr'].strip()}), old package kept, {out['changes_kept']} changes "
          "still staged; committed once there was room")


def test_two_writers_of_one_package_lose_neither(module_board):
    out = faults(module_board, "concurrent", str(ROUNDS))
    assert out["lost"] == {"a": [], "b": []}, out["lost"]
    assert out["final"] == {"a": f"a-{ROUNDS - 1}", "b": f"b-{ROUNDS - 1}"}
    assert out["show_status"] == 0 and out["untouched"] == "old-0-1"
    assert out["changes_left"] == ""
    print(f"{ROUNDS} rounds of two writers: {len(out['lost']['a'])} + "
          f"{len(out['lost']['b'])} changes lost")


# --- power cut after a page write ------------------------------------------------

def api(board, opt, function="set", **params):
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params})
    r = board.http("GET", "/?" + query)
    assert r.status == 200
    return r.json()


def nvram(board, name):
    return board.exec("nvtool", "get", name, check=True).stdout.strip().splitlines()[-1]


# The page write as the front server passes it on (from the board itself, for
# the browser that logged in; the daemon reads a header only when another line
# follows it), then a power cut D seconds after it was sent: the web daemon
# dies where it stands and the board boots again.
CUT = """[ -n "$BOARD_ROOT" ] || exit 99
curl -s -o /dev/null -m 10 -H 'IP-FROM: 192.168.1.100' -H 'X-End: 1' "http://127.0.0.1:81/?$1" &
sleep "$2"
kill -9 $(pidof webapid) 2>/dev/null
. /sim/bin/simlib.sh && request_reboot
wait
"""


def page_write_time(board, query):
    """Seconds from starting a page write to its answer, as the cut script sends it."""
    r = board.exec("sh", "-c", 's=$(date +%s%N); curl -s -o /dev/null -H "IP-FROM: 192.168.1.100" -H "X-End: 1"'
                   ' "http://127.0.0.1:81/?$1"; echo $(($(date +%s%N) - s))', "time", query,
                   check=True)
    return int(r.stdout) / 1e9


def test_power_cut_after_page_write_keeps_old_or_new_configuration(board):
    rng = random.Random()
    # Each page write changes what the board holds: the other work mode, the
    # other language.
    pages = [("workmode", "workMode", {"ap": ("1", {"workMode": "router", "lanDhcpdEnabled": "1"})},
              ("0", {"workMode": "ap", "lanDhcpdEnabled": "0"})),
             ("lang", "langType", {"0": ("1", {"langType": "1"})}, ("0", {"langType": "0"}))]
    kept = []
    for i in range(POWER_CUTS):
        opt, key, toggles, otherwise = pages[i % len(pages)]
        assert api(board, "login", name="admin", password="Wt4pz")["error"] == 0
        value, new = toggles.get(nvram(board, key), otherwise)
        old = {name: nvram(board, name) for name in new}
        query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": "set", opt: value})
        d = page_write_time(board, query)
        assert {name: nvram(board, name) for name in new} == new, "the write did not take"
        for name, v in old.items():
            board.exec("nvtool", "set", f"{name}={v}", "commit", check=True)
        delay = rng.uniform(0, 1.5 * d)
        boots = board.boots()
        board.exec("sh", "-c", CUT, "cut", query, f"{delay:.4f}", timeout=60)
        board.wait_boots(boots + 1, timeout=60)

        where = f"{opt}={value} cut after {delay * 1000:.1f} ms (the write takes {d * 1000:.1f} ms)"
        show = board.exec("uci", "show")
        assert (show.returncode, show.stderr) == (0, ""), where
        after = {name: nvram(board, name) for name in new}
        for name, v in new.items():
            assert after[name] in (old[name], v), (where, name)
        # The pages that read these values still answer.
        assert api(board, "lang", "get")["error"] == 0, where
        assert api(board, "login", name="admin", password="Wt4pz")["error"] == 0, where
        assert api(board, "main", "get")["error"] == 0, where
        kept.append("new" if after == new else "old" if after == old else "mixed")
        print(f"{where}: {kept[-1]} configuration")
    print(f"{POWER_CUTS} power cuts: " + ", ".join(f"{kept.count(k)} {k}"
                                                   for k in ("old", "new", "mixed")))
