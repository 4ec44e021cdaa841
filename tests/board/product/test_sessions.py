"""Log out, browser sessions and the log handler on port 81: a session login binds its
address to a cookie token, every request of that address needs it, and the handlers
refuse what they must (missing login, wrong function, another site)."""
import re

from test_webapid import api, call

LOGIN = "opt=login&fname=x&function=set&name=admin&password="
LOGOUT = "opt=logout&fname=x&function=set"
LOGS = "opt=syslog_list&fname=x&function=get"
STATUS = "opt=rtime_info&fname=x&function=get"
CROSS = {"Sec-Fetch-Site": "cross-site"}


def session_login(board, password="Wt4pz"):
    """A browser's login: returns the request header that carries its cookie."""
    r = api(board, LOGIN + password + "&session=1")
    assert r.json()["error"] == 0
    cookie = r.headers["set-cookie"]
    assert re.fullmatch(r"sid=[0-9a-f]{32}; Path=/; HttpOnly; SameSite=Strict", cookie), cookie
    return {"Cookie": "lang=en; " + cookie.split(";")[0]}


def test_a_session_login_admits_only_its_cookie_until_logout(module_board):
    board = module_board
    for query in (LOGOUT, LOGS):
        assert call(board, query)["error"] == 10007
    assert call(board, LOGIN + "Wt4pz&session=yes")["error"] == 10002

    mine = session_login(board)
    token = mine["Cookie"].split("sid=")[1]
    assert call(board, STATUS, headers=mine)["error"] == 0
    # The same address without the cookie (a second browser, a script), or with another.
    for headers in (None, {"Cookie": "sid=" + "0" * 32}, {"Cookie": "sid=" + token[:-1]},
                    {"Cookie": f"sid={token}; sid={token}"}, {"X-Cookie": "sid=" + token}):
        assert call(board, STATUS, headers=headers)["error"] == 10007, headers
    # A second browser cannot log the first one out; another site cannot either.
    assert call(board, LOGOUT)["error"] == 10007
    assert call(board, LOGOUT, headers={**mine, **CROSS})["error"] == 10001
    assert call(board, LOGS, headers={**mine, **CROSS})["error"] == 10001
    assert call(board, "opt=logout&fname=x&function=get", headers=mine)["error"] == 10002
    assert call(board, "opt=syslog_list&fname=x&function=set", headers=mine)["error"] == 10002
    # A request the daemon logs whole (it holds a NUL) keeps the token out of the log.
    board.raw(f"GET /api?{STATUS} HTTP/1.1\r\nCookie: sid={token}\r\n\r\n\0".encode())

    r = api(board, LOGOUT, headers=mine)
    assert r.json()["error"] == 0
    assert r.headers["set-cookie"] == "sid=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"
    assert call(board, STATUS, headers=mine)["error"] == 10007
    log = board.read("/tmp/webmgmt.log")
    assert token not in log and "sid=***" in log

    # A login without a session is what it always was; logout ends it too.
    r = api(board, LOGIN + "Wt4pz")
    assert r.json()["error"] == 0 and "set-cookie" not in r.headers
    assert call(board, STATUS)["error"] == 0
    assert call(board, LOGOUT)["error"] == 0
    assert call(board, STATUS)["error"] == 10007


def test_a_password_change_ends_the_session(module_board):
    board = module_board
    mine = session_login(board)
    set_password = "opt=login_account&fname=x&function=set&passwd="
    r = api(board, set_password + "Changed-1", headers=mine)
    assert r.json()["error"] == 0 and "Max-Age=0" in r.headers["set-cookie"]
    assert call(board, STATUS, headers=mine)["error"] == 10007
    mine = session_login(board, "Changed-1")
    assert call(board, set_password + "Wt4pz", headers=mine)["error"] == 0
    assert call(board, STATUS, headers=mine)["error"] == 10007


def test_the_log_handler_shows_both_logs_newest_first_and_masked(module_board):
    board = module_board
    board.ctl("syslog", "kernel: older line\nauth: login failed password=hunter2 for admin\n")
    assert call(board, LOGIN + "Not-the-Secret-9")["error"] == 10001
    assert call(board, LOGIN + "Wt4pz")["error"] == 0
    r = call(board, LOGS)
    assert r["error"] == 0
    assert r["syslog"][:2] == ["auth: login failed password=***", "kernel: older line"]
    mgmt = r["mgmtlog"]
    assert 0 < len(mgmt) <= 200 and all(line for line in mgmt)
    text = "\n".join(mgmt)
    assert "Not-the-Secret-9" not in text and "hunter2" not in text
    # Newest first: this request's own lines come before the failed login's.
    own = next(i for i, line in enumerate(mgmt) if "opt=syslog_list" in line)
    failed = next(i for i, line in enumerate(mgmt) if "password=***" in line)
    assert own < failed
