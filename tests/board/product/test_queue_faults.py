"""Faults on the system-action queue and in the control daemon: messages that
sysctld cannot hold, a stopped sysctld under a burst of page writes, sysctld
killed in the middle of an action. The queue may neither stop sysctld nor block
the web daemon, and no action that a page reported as saved may be lost or
left half done.

Scaled down for `make test`; NEX_FAULT_FULL=1 runs the full counts (100 rounds
of bad messages, 90 page writes against the whole 64-message queue, 20 kills
of sysctld per action).
"""
import os
import random
import time
import urllib.parse

from test_sysctld import NETWORK, SEND, actions_of

FULL = os.environ.get("NEX_FAULT_FULL") == "1"
BAD_ROUNDS = 100 if FULL else 2
QUEUE_ROOM = 64 if FULL else 1   # messages the queue holds (the system's default: 64)
WRITES = 90 if FULL else 10
KILLS = 20 if FULL else 1

RECORD = "/var/run/sysctld.action"
MSGMNB = "/proc/sys/kernel/msgmnb"  # the board's own: it has its own IPC namespace


def api(board, opt, function="set", **params):
    query = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params})
    r = board.http("GET", "/?" + query, timeout=10)
    assert r.status == 200
    return r.json()


def sysctld_pid(board):
    r = board.exec("pidof", "sysctld")
    return int(r.stdout.split()[0]) if r.returncode == 0 and r.stdout.strip() else None


def fast_respawn(board):
    """procd waits 5 s before it starts a daemon again; the tests need not."""
    board.ctl("respawn", "timeout=0.2\n")


# --- messages sysctld cannot hold ----------------------------------------------

def test_messages_sysctld_cannot_hold_are_dropped(module_board):
    b = module_board
    notes = {"dropped a message longer than 256 bytes": 1,
             "dropped a message whose type is beyond 32 bits": 1,
             "dropped a message of unknown type 999": 1}
    before = {note: b.console().count(note) for note in notes}
    survived = 0
    for _ in range(BAD_ROUNDS):
        # Cut to 256 bytes or to the type's low 32 bits, the first two would
        # restart the firewall.
        ran = actions_of(b, (803, "x" * 300, 300), (2**32 + 803,), (999,))
        assert ran == [], ran
        survived += 1
    for note, per_round in notes.items():
        assert b.console().count(note) - before[note] == BAD_ROUNDS * per_round, note
    print(f"bad messages (300 bytes, type 2^32+803, type 999): {BAD_ROUNDS} rounds, "
          f"{survived} survived, {BAD_ROUNDS - survived} lost")


# --- a stopped sysctld under a burst of page writes ------------------------------

def test_page_writes_never_wait_for_a_stopped_sysctld(module_board):
    b = module_board
    # The queue is made again with room for QUEUE_ROOM messages: both daemons
    # find theirs removed and open the new one.
    b.sh(f"echo {QUEUE_ROOM * 256} > {MSGMNB} && ipcrm --all=msg", check=True)
    pid = sysctld_pid(b)
    try:
        assert actions_of(b) == []  # sysctld takes messages from the new queue
        assert api(b, "login", name="admin", password="Wt4pz")["error"] == 0
        b.exec("kill", "-STOP", pid, check=True)
        start = len(b.actions())
        slowest_write = slowest_other = 0.0
        for i in range(WRITES):
            # Two pages whose actions both restart the firewall, by turns.
            if i % 2 == 0:
                last_ip = f"192.168.1.{10 + i % 200}"
                page = ("dmz_conf", {"enable": "1", "ip": last_ip})
            else:
                last_port = str(8000 + i)
                page = ("webrm_conf", {"enable": "1", "port": last_port})
            t = time.monotonic()
            assert api(b, page[0], **page[1])["error"] == 0, (i, page)
            slowest_write = max(slowest_write, time.monotonic() - t)
            t = time.monotonic()
            assert api(b, "mininfo", "get")["error"] == 0, i
            slowest_other = max(slowest_other, time.monotonic() - t)
        queued = b.exec("ipcs", "-q").stdout.split("\n")[3].split()
        assert queued[-1] == str(QUEUE_ROOM), queued  # full, and no write waited for it
        assert b.actions()[start:] == []
    finally:
        b.exec("kill", "-CONT", pid)
    # QUEUE_ROOM messages filled the queue; the rest are the DMZ and the remote
    # management actions, each once however often it was saved meanwhile.
    expected = QUEUE_ROOM + 2
    b.wait_for(lambda: b.actions()[start:].count("firewall restart") >= expected,
               timeout=5 + 3 * expected, what=f"{expected} firewall restarts")
    assert actions_of(b) == []  # nothing more follows
    ran = b.actions()[start:]
    assert ran == ["firewall restart"] * expected + ["ddns restart"], ran
    # The firewall holds what the last writes saved.
    nat = b.exec("iptables", "-t", "nat", "-S").stdout
    assert f"--to-destination {last_ip}" in nat and f"--dport {last_port}" in nat, nat
    b.sh(f"echo 16384 > {MSGMNB} && ipcrm --all=msg", check=True)
    print(f"{WRITES} page writes with sysctld stopped and room for {QUEUE_ROOM} messages: "
          f"{WRITES} answered (slowest {slowest_write * 1000:.0f} ms, other requests "
          f"{slowest_other * 1000:.0f} ms), {expected} firewall restarts run afterwards, "
          f"0 lost")


# --- sysctld killed in the middle of an action ---------------------------------

# Sends message $1 (with the script $4), waits until sysctld is at $2 (a line of
# the action log, or "record": the action has begun), waits $3 seconds more and
# kills sysctld;
# prints the number of action lines at that moment and whether an action was
# still in progress.
KILL = r"""[ -n "$BOARD_ROOT" ] || exit 99
n=$(wc -l < /sim/actions.log)
python3 -c "$4" "$1" "" 256
if [ "$2" = record ]; then
    until [ -e RECORD ]; do sleep 0.005; done
else
    until tail -n +$((n + 1)) /sim/actions.log | grep -qxF "$2"; do sleep 0.005; done
fi
sleep "$3"
[ -e RECORD ] && busy=1 || busy=0
kill -9 $(pidof sysctld)
echo "$(wc -l < /sim/actions.log) $busy"
""".replace("RECORD", RECORD)


def kill_during(board, type_, at, delay):
    out = board.exec("sh", "-c", KILL, "kill", type_, at, f"{delay:.3f}", SEND, timeout=30,
                     check=True).stdout.split()
    return int(out[0]), out[1] == "1"


def redo_finished(board, killed):
    """sysctld is back and has finished what it was doing."""
    pid = sysctld_pid(board)
    return pid is not None and pid != killed and not board.exists(RECORD)


def ends_with(lines, tail):
    return lines[len(lines) - len(tail):] == tail if len(lines) >= len(tail) else False


def test_killed_sysctld_carries_its_action_out_again(module_board):
    b = module_board
    fast_respawn(b)
    lan = NETWORK + ["firewall restart"]
    cases = [
        # A LAN change: killed with the DHCP server stopped, and in its last
        # step, the firewall restart.
        ("LAN restart at \"dnsmasq stop\"", 200, "dnsmasq stop", lambda: 0.0, lan),
        ("LAN restart at \"firewall restart\"", 200, "firewall restart", lambda: 0.0, lan),
    ]
    if FULL:  # a firewall change, killed anywhere in its 1 s wait and its restart
        cases.append(("firewall restart", 803, "record", lambda: random.uniform(0, 1.2),
                      ["firewall restart"]))
    for what, type_, at, delay, sequence in cases:
        tally = {"killed": 0, "survived": 0, "lost": 0}
        for _ in range(3 * KILLS):  # a kill may come after the action ended
            if tally["killed"] == KILLS:
                break
            killed = sysctld_pid(b)
            mark, busy = kill_during(b, type_, at, delay())
            b.wait_for(lambda: redo_finished(b, killed), timeout=30, what="sysctld again")
            if not busy:
                continue
            tally["killed"] += 1
            after = b.actions()[mark:]
            ok = ends_with(after, sequence)
            if type_ == 200:  # the LAN has its DHCP server again
                ok = ok and b.exec("pidof", "dnsmasq").returncode == 0
            tally["survived" if ok else "lost"] += 1
            assert ok, (what, after)
        assert tally["killed"] > 0, what
        print(f"sysctld killed during {what}: {tally['killed']} trials, "
              f"{tally['survived']} survived, {tally['lost']} lost")


def test_killed_sysctld_resets_or_upgrades_after_all(module_board):
    """A factory reset or a firmware upgrade, killed before it ran: the page
    answered 0, so it still happens (and only once: the record goes with the
    reboot)."""
    b = module_board
    fast_respawn(b)
    cases = [("factory reset", 301, ["firstboot -y", "mtd -r erase rootfs_data"]),
             ("firmware upgrade", 302, ["sysupgrade /tmp/tmpFW"])]
    for what, type_, sequence in cases:
        survived = 0
        for _ in range(KILLS):
            boots = b.boots()
            mark, busy = kill_during(b, type_, "record", random.uniform(0, 0.5))
            assert busy, what  # sysctld waits 1 s before it starts either
            b.wait_boots(boots + 1, timeout=30)
            after = b.actions()[mark:]
            assert after == sequence, (what, after)
            assert not b.exists(RECORD)
            survived += 1
        print(f"sysctld killed before a {what}: {KILLS} trials, {survived} survived, "
              f"{KILLS - survived} lost")
    time.sleep(1.5)  # long enough for a wrongly repeated action to show
    assert b.boots() == boots + 1
