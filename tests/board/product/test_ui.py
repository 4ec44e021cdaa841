"""The web interface as a person uses it: a headless Chromium talks to the board's
front web server (lighttpd), which serves the pages and passes the API to webapid.

Every browser test fails on any error in the browser's console. Screenshots of the
main pages go to $UI_SCREENSHOTS (default <build>/test-output/ui).
"""
import gzip
import hashlib
import importlib.util
import json
import os
import re
import shutil
import subprocess
import tempfile
import urllib.parse
from contextlib import contextmanager
from pathlib import Path

import pytest

from conftest import REPO, build_dir, fail_on_reports, finish_board, start_board

UI_DIR = REPO / "ui"
LANG_DIR = UI_DIR / "static" / "js"
BROWSER = "192.168.1.100"  # the address the relay connects from: what the router sees
WAIT = 30  # seconds for anything the browser waits for (sanitizer builds are slow)
RESTART_WAIT = 90  # seconds a reboot may take until the interface is back
NOT_SERVED = 20100000


def texts(code="en"):
    """The texts of a language file, as the page sees them."""
    body = (LANG_DIR / f"lang{code}.js").read_text()
    return json.loads(re.search(r"var langText = (\{.*\});", body, re.S).group(1))


EN = texts("en")


def fmt(key, *args):
    """An English text with "%1", "%2", ... filled in, as the page fills them."""
    return re.sub(r"%(\d)", lambda m: str(args[int(m.group(1)) - 1]), EN[key])


def refusal(label, rule, *args):
    """The message of a field that breaks its rule: "label: rule"."""
    return fmt("err_rule", EN[label], fmt(rule, *args))


def shots_dir():
    d = Path(os.environ.get("UI_SCREENSHOTS") or build_dir() / "test-output" / "ui")
    d.mkdir(parents=True, exist_ok=True)
    return d


# --- the board and its front server ---------------------------------------------------

def front(board, method, path, body=None, headers=None):
    """One request to the board's front web server (port 80) through the host port."""
    import http.client
    conn = http.client.HTTPConnection("127.0.0.1", board.ui_port, timeout=30)
    try:
        conn.request(method, path, body=body, headers=headers or {})
        r = conn.getresponse()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
    finally:
        conn.close()


def api(board, opt, function="get", **params):
    """A handler called through the front server, as the interface calls it."""
    body = urllib.parse.urlencode({"opt": opt, "fname": "t", "function": function, **params},
                                  quote_via=urllib.parse.quote)
    status, _, reply = front(board, "POST", "/api?opt=" + opt, body,
                             {"Content-Type": "application/x-www-form-urlencoded"})
    assert status == 200
    return json.loads(reply)


def login(board, password="Wt4pz"):
    assert api(board, "login", "set", name="admin", password=password)["error"] == 0


def uci_show(board, what):
    return board.exec("uci", "show", what).stdout


def assert_served(board, *opts):
    """Every page of the interface is served: none may answer 20100000."""
    for opt in opts:
        assert api(board, opt)["error"] != NOT_SERVED, f"the web daemon does not serve `{opt}`"


@pytest.fixture
def ui_board(tmp_path_factory):
    h = start_board(tmp_path_factory.mktemp("uiboard"), ui=True)
    yield h
    fail_on_reports(finish_board(h))


@pytest.fixture(scope="module")
def shared_board(tmp_path_factory):
    h = start_board(tmp_path_factory.mktemp("uiboard"), ui=True)
    yield h
    fail_on_reports(finish_board(h))


# --- the front server, without a browser -------------------------------------------------

CAPTURE = r"""
import socket, sys
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 81))
srv.listen(4)
print("listening", flush=True)
while True:
    c, _ = srv.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        data += c.recv(65536)
    head, _, body = data.partition(b"\r\n\r\n")
    fields = dict(l.split(": ", 1) for l in head.decode().split("\r\n")[1:])
    length = int(fields.get("Content-Length", 0))
    while len(body) < length:
        body += c.recv(65536)
    open("/tmp/captured", "ab").write(head + b"\r\n\r\n" + body + b"\n--\n")
    c.sendall(b'HTTP/1.0 200 OK\r\nContent-Length: 14\r\n\r\n{ "error": 0 }')
    c.close()
"""


def test_front_server_hands_the_daemon_the_browser_address_and_headers(ui_board):
    board = ui_board
    # A stand-in for the daemon records the requests exactly as the front server sends them.
    board.exec("killall", "-w", "webapid", check=True)
    board.write("/tmp/capture.py", CAPTURE)
    board.sh("python3 /tmp/capture.py >/tmp/capture.log 2>&1 &", check=True)
    board.wait_for(lambda: "listening" in board.read("/tmp/capture.log"), what="capture")

    headers = {"Host": "192.168.1.1", "Origin": "http://evil.example",
               "Sec-Fetch-Site": "cross-site",
               "Content-Type": "application/x-www-form-urlencoded"}
    status, _, _ = front(board, "POST", "/api?opt=main", "opt=main&fname=t&function=get",
                         headers)
    assert status == 200
    request = board.read("/tmp/captured")
    head, body = request.split("\r\n\r\n", 1)
    lines = head.split("\r\n")
    assert lines[0] == "POST /api?opt=main HTTP/1.1"
    assert body.startswith("opt=main&fname=t&function=get")
    # The daemon takes the first "IP-FROM" it finds and needs a line end after it.
    assert [l for l in lines if "IP-FROM" in l.upper()] == [f"IP-FROM: {BROWSER}"]
    assert lines[-1] != f"IP-FROM: {BROWSER}"
    for name, value in headers.items():
        assert f"{name}: {value}" in lines, name

    # A request that brings its own "IP-FROM" (any case, or inside another header) is refused.
    for spoof in ({"IP-FROM": "192.168.1.7"}, {"ip-from": "192.168.1.7"},
                  {"X-Note": "IP-FROM: 192.168.1.7"}):
        status, _, _ = front(board, "GET", "/api?opt=main&fname=t&function=get", None, spoof)
        assert status == 400, spoof
    assert board.read("/tmp/captured").count("\n--\n") == 1


def test_front_server_serves_the_interface_and_takes_a_firmware_image(ui_board):
    board = ui_board
    status, headers, page = front(board, "GET", "/")
    assert status == 200 and headers["content-type"].startswith("text/html")
    assert b"/static/js/lang.js" in page
    assert "frame-ancestors 'none'" in headers["content-security-policy"]
    status, _, lang = front(board, "GET", "/static/js/lang.js")
    assert status == 200 and lang.decode() == board.read("/webs/static/js/lang.js")
    # The page is checked again at every visit; the files it names by version are sent
    # compressed and kept a year. The language file changes under its name.
    assert headers["cache-control"] == "no-cache"
    assert subprocess.run([REPO / "scripts" / "ui-stamp", "--check"]).returncode == 0
    files = re.findall(r'"(/static/[^"?]+)\?v=[0-9a-f]+"', page.decode())
    assert len(files) == len(re.findall(r'<script src="/static/js/(?!lang\.js)|<link rel="stylesheet"', page.decode()))
    for path in files + ["/static/js/lang.js"]:
        status, headers, body = front(board, "GET", path + "?v=0" * (path in files),
                                      headers={"Accept-Encoding": "br, gzip"})
        assert status == 200 and headers["x-content-type-options"] == "nosniff"
        assert headers["content-encoding"] in ("br", "gzip"), path
        if path in files:
            assert headers["cache-control"] == "public, max-age=31536000, immutable"
        else:
            assert headers["cache-control"] == "no-cache"
        if headers["content-encoding"] == "gzip":
            assert gzip.decompress(body).decode() == board.read("/webs" + path), path
    # The defaults file holds the factory account and stays private.
    assert front(board, "GET", "/default.cfg")[0] == 403

    image = os.urandom(200_000)
    status, _, reply = front(board, "POST", "/cgi-bin/upload", image)
    assert json.loads(reply) == {"error": 10007}  # only a logged-in browser may upload
    assert not board.exists("/tmp/tmpFW")
    login(board)
    status, _, reply = front(board, "POST", "/cgi-bin/upload", image)
    assert json.loads(reply) == {"error": 0}
    assert board.exec("md5sum", "/tmp/tmpFW").stdout.split()[0] == hashlib.md5(image).hexdigest()
    assert api(board, "upload_status")["status"] == 1


def test_interface_fits_a_router_flash_and_every_language_has_every_text():
    # The router keeps all languages but a browser loads one: the interface with its
    # largest language file.
    languages = list(LANG_DIR.glob("lang?*.js"))
    size = sum(p.stat().st_size for p in UI_DIR.rglob("*") if p.is_file() and p not in languages)
    size += max(p.stat().st_size for p in languages)
    assert size < 150_000, f"the interface takes {size} bytes"
    codes = [p.name[4:-3] for p in languages]
    assert sorted(codes) == sorted(["en", "sc", "tc", "gr", "fr", "ep", "el", "ru", "pu", "jp"])
    assert len({p.read_text() for p in languages}) == len(codes)
    for code in codes:
        assert texts(code).keys() == EN.keys(), code


# --- the browser ------------------------------------------------------------------------

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--window-size=1280,1000"]


def browser_or_skip():
    missing = [name for name in ("chromium", "chromedriver") if shutil.which(name) is None]
    if importlib.util.find_spec("selenium") is None:
        missing.append("python3-selenium")
    if missing:
        pytest.skip("no browser to test the web interface with: " + ", ".join(missing) +
                    " not installed (scripts/deps.sh installs chromium, chromium-driver"
                    " and python3-selenium)")


class Browser:
    """A headless Chromium on one board's web interface."""

    def __init__(self, board):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        opts = webdriver.ChromeOptions()
        for flag in CHROMIUM_FLAGS:
            opts.add_argument(flag)
        self.profile = tempfile.mkdtemp(prefix="ui-chromium-")
        opts.add_argument("--user-data-dir=" + self.profile)
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=opts)
        self.board = board
        self.base = f"http://127.0.0.1:{board.ui_port}/"

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- console -------------------------------------------------------------------

    def errors(self, ignore_network=False):
        """Console errors since the last call (failed loads are source "network")."""
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"
                and not (ignore_network and e.get("source") == "network")]

    def assert_no_errors(self):
        assert self.errors() == []

    @contextmanager
    def outage(self):
        """While the router restarts, requests that find nobody are expected."""
        self.assert_no_errors()
        yield
        assert self.errors(ignore_network=True) == []

    # --- finding and waiting -----------------------------------------------------------

    def wait(self, pred, what, timeout=WAIT):
        """Waits until pred() is true (a page that changes under it is asked again)."""
        from selenium.common.exceptions import StaleElementReferenceException
        from selenium.webdriver.support.ui import WebDriverWait
        return WebDriverWait(self.driver, timeout, poll_frequency=0.1,
                             ignored_exceptions=[StaleElementReferenceException]).until(
            lambda d: pred(), message=f"waiting for {what}")

    def find(self, css):
        return self.driver.find_element("css selector", css)

    def finds(self, css):
        return self.driver.find_elements("css selector", css)

    def shown(self, css):
        return self.wait(lambda: next((e for e in self.finds(css) if e.is_displayed()), None),
                         f"{css} to show")

    def text_of(self, css, text, timeout=WAIT):
        """Waits until the element shows text; returns the element."""
        return self.wait(lambda: next((e for e in self.finds(css) if e.text == text), None),
                         f"{css} to say {text!r}", timeout)

    def value(self, css, text):
        self.wait(lambda: self.find(css).get_attribute("value") == text,
                  f"{css} to hold {text!r}")

    # --- acting ------------------------------------------------------------------------

    def settle(self, css=""):
        """A change that could cut the computer off holds the page in a dialog until the
        page has confirmed it: the owner acts once it is gone."""
        if not css.startswith("#apply"):
            self.wait(lambda: not self.finds("#apply"), "the change to be confirmed",
                      RESTART_WAIT)

    def open(self, page):
        """Goes to a page of the interface (or to the login page it sends us to)."""
        self.settle()
        self.driver.get(self.base + "#" + page)
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.page")
                  in (page, "login"), f"page {page}")

    def fill(self, css, text):
        self.settle(css)
        e = self.shown(css)
        e.clear()
        e.send_keys(text)

    def select(self, css, value):
        from selenium.webdriver.support.ui import Select
        self.settle(css)
        Select(self.shown(css)).select_by_value(str(value))

    def click(self, css):
        self.settle(css)
        self.wait(lambda: self.shown(css).is_enabled(), f"{css} to be enabled")
        self.shown(css).click()

    def set_checked(self, css, on):
        self.settle(css)
        box = self.shown(css)
        self.wait(lambda: box.is_enabled(), f"{css} to be enabled")
        if box.is_selected() != on:
            box.click()

    def card_ready(self, card):
        """Waits until a settings card has read its values (its save button works)."""
        self.wait(lambda: self.find(f"#{card} button.save").is_enabled(), f"card {card}")

    def message(self, card, text, timeout=WAIT):
        return self.text_of(f"#{card} .msg", text, timeout)

    def login(self, password="Wt4pz", lang=None):
        self.open("login")
        self.fill("#login-name", "admin")
        self.fill("#login-password", password)
        if lang is not None:
            self.select("#login-lang", lang)
        self.click("#login-submit")
        # The login returns to the page that asked for it, else to the status page.
        self.wait(lambda: self.driver.execute_script("return location.hash") not in ("", "#login"),
                  "a page after logging in")
        if self.driver.execute_script("return location.hash") == "#status":
            self.shown("#st-system")

    def answer_dialog(self, yes=True):
        self.click("#ask button.yes" if yes else "#ask button.no")

    def shot(self, name):
        """A screenshot of the whole page."""
        size = self.driver.get_window_size()
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        self.driver.set_window_size(size["width"], max(size["height"], height + 120))
        try:
            self.driver.save_screenshot(str(shots_dir() / f"{name}.png"))
        finally:
            self.driver.set_window_size(size["width"], size["height"])


@pytest.fixture(scope="session")
def need_browser():
    """Skips (before any board boots) where no browser could be installed."""
    browser_or_skip()


@pytest.fixture(scope="module")
def browser(need_browser, shared_board):
    b = Browser(shared_board)
    yield b
    b.quit()


@pytest.fixture
def page(browser):
    """The shared browser, checked for console errors after the test."""
    browser.errors()  # what earlier tests left is theirs
    yield browser
    browser.settle()  # a change the page still confirms would hold the next test's writes
    browser.assert_no_errors()


@pytest.fixture
def own_browser(need_browser, ui_board):
    b = Browser(ui_board)
    yield b
    try:
        b.assert_no_errors()
    finally:
        b.quit()


def test_login_then_status_overview(own_browser, ui_board):
    board, page = ui_board, own_browser
    board.ctl("clients", "00:11:22:33:44:55;192.168.1.120;1;1;1;laptop;;00:05:12;0;Acme\n")
    board.exec("killall", "-USR2", "stawatch")
    page.open("status")  # not logged in: the interface asks for a login
    page.text_of("#login-submit", EN["login"])
    page.text_of("label[for=login-password]", EN["password"])
    page.message("login", EN["err_login"])
    page.shot("login")

    page.fill("#login-name", "admin")
    page.fill("#login-password", "wrong")
    page.click("#login-submit")
    page.message("login", EN["login_failed"])

    page.login()
    overview = api(board, "main")
    page.text_of("#st-system dd[data-member=fmversion]", overview["fmversion"])
    page.text_of("#st-lan dd[data-member=lanip]", "192.168.1.1")
    page.text_of("#st-wifi dd[data-member=ssid]", overview["ssid"])
    page.text_of("#clients td", "laptop")
    page.text_of("#clients td", "00:11:22:33:44:55")
    # The live counters come from rtime_info and are refreshed.
    page.wait(lambda: page.find("#st-traffic dd[data-member=memusage]").text != "-", "counters")
    page.shot("status")


MAIN_PAGES = ["wizard", "wan", "lan", "wifi", "wisp", "cellular", "vpn", "firewall", "ddns",
              "system"]


def settled(page, name):
    """Opens a page and waits until each card has read its handler or says the router
    does not serve it."""
    page.open(name)
    cards = page.finds("main .card")
    assert cards, name
    for card in cards:
        cid = card.get_attribute("id")
        page.wait(lambda: card.find_elements("css selector", "button.save:enabled,"
                                             " button.add:enabled, button.next:enabled")
                  or "na" in card.get_attribute("class").split()
                  or not card.find_elements("css selector", "button.save, button.add,"
                                            " button.next"),
                  f"card {cid} on {name}")
    if name == "status":
        page.wait(lambda: page.find("#st-traffic dd[data-member=memusage]").text != "-"
                  and page.find("#clients td").text, "the status values")
    return cards


def test_every_page_shows_its_settings(page, shared_board):
    login(shared_board)
    for name in MAIN_PAGES:
        for card in settled(page, name):
            # A card the router does not serve says so: that is a fault.
            assert "na" not in card.get_attribute("class").split(), \
                f"card {card.get_attribute('id')} on {name}: " \
                + card.find_element("css selector", ".msg").text
        page.shot(name)


AXE = REPO / "tests" / "ui-audit" / "node_modules" / "axe-core" / "axe.min.js"
SIZES = {"desktop": (1366, 768), "phone": (390, 844)}

# Words of the shown values (status lists and tables) whose letters the browser laid
# out on more than one line.
BROKEN_WORDS = """
const broken = [];
for (const cell of document.querySelectorAll("main dd, main td")) {
  if (!cell.offsetParent) continue;
  const walk = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  for (let n; (n = walk.nextNode());) {
    for (const m of n.data.matchAll(/\\S+/g)) {
      const r = document.createRange();
      r.setStart(n, m.index);
      r.setEnd(n, m.index + m[0].length);
      const tops = new Set([...r.getClientRects()].map((b) => Math.round(b.top)));
      if (tops.size > 1) broken.push(m[0]);
    }
  }
}
return broken;
"""


# Tables wider than their card that do not scroll inside a box of their own.
WIDE_TABLES = """
return [...document.querySelectorAll("main table")].filter((t) => {
  const card = t.closest(".card");
  if (!t.offsetParent || t.getBoundingClientRect().right <= card.getBoundingClientRect().right)
    return false;
  for (let box = t.parentNode; box !== card; box = box.parentNode)
    if (["auto", "scroll"].includes(getComputedStyle(box).overflowX) &&
        box.getBoundingClientRect().right <= card.getBoundingClientRect().right)
      return false;
  return true;
}).map((t) => t.closest(".card").id);
"""


def axe_violations(page):
    """axe-core's serious and critical findings on the page as it is now."""
    if not AXE.exists():
        return []
    if not page.driver.execute_script("return !!window.axe"):
        page.driver.execute_script(AXE.read_text())
    return page.driver.execute_async_script(
        "axe.run(document, {resultTypes: ['violations']}).then("
        "r => arguments[0](r.violations.filter(v => v.impact === 'serious' ||"
        " v.impact === 'critical').map(v => [v.id, v.nodes.map(n => n.target)])))")


@contextmanager
def screen(page, size):
    """The browser's page at a device's size (phones with their viewport rules)."""
    width, height = SIZES[size]
    page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 1, "mobile": size == "phone"})
    try:
        yield
    finally:
        page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def test_every_page_passes_the_accessibility_audit_and_fits_phones_and_desktops(page, shared_board):
    """axe-core on every page at both sizes: no serious or critical violation; on a phone
    no page is wider than the screen and the menu is folded; no value breaks inside a word."""
    if not AXE.exists():
        pytest.skip(f"no {AXE} (scripts/deps.sh installs the audits' npm packages)")
    login(shared_board)
    shared_board.ctl("clients", "00:11:22:33:44:55;192.168.1.120;1;1;1;laptop;;00:05:12;0;Acme\n")
    shared_board.exec("killall", "-USR2", "stawatch")
    rule = api(shared_board, "portforward_conf", "set", act="add", enable=1, extport=8443,
               intport=443, intaddress="192.168.1.50", protocol=2, name="media-server-tls")
    assert rule["error"] in (0, NOT_SERVED)
    problems = []
    for size in SIZES:
        with screen(page, size):
            for name in ["status"] + MAIN_PAGES:
                settled(page, name)
                problems += [(size, name, "axe", v) for v in axe_violations(page)]
                # (a phone's browser widens its viewport to a wider page)
                wide = page.driver.execute_script(
                    "return Math.max(document.documentElement.scrollWidth, window.innerWidth)"
                    " - arguments[0]", SIZES[size][0])
                if wide > 0:
                    problems.append((size, name, "wider than the screen by px", wide))
                problems += [(size, name, "table wider than its card", t)
                             for t in page.driver.execute_script(WIDE_TABLES)]
                problems += [(size, name, "word broken", w)
                             for w in page.driver.execute_script(BROKEN_WORDS)]
                if size == "phone" and page.find("#nav").is_displayed():
                    problems.append((size, name, "menu not folded", None))
                if name in ("status", "firewall"):
                    page.driver.save_screenshot(str(shots_dir() / f"{name}-{size}.png"))
    if rule["error"] == 0:
        assert api(shared_board, "portforward_conf", "set", act="del", index=1)["error"] == 0
    assert not problems, "\n".join(map(repr, problems))


def test_language_switch_changes_the_interface(page, shared_board):
    board = shared_board

    def langtype():
        return board.exec("uci", "get", "system.@system[0].langtype").stdout.strip()

    page.login()
    page.open("system")
    page.card_ready("language")
    page.select("#language-lang", 4)
    page.click("#language button.save")
    page.text_of("#nav a", texts("fr")["status"])  # the page reloads with the new file
    assert page.driver.execute_script("return document.documentElement.lang") == "fr"
    assert langtype() == "4"
    page.card_ready("language")
    page.shot("system-fr")

    # The login page chooses the language too; Japanese, which the login's own list
    # lacks, is set right after it.
    page.login(lang=9)
    page.text_of("#nav a", texts("jp")["status"])
    assert langtype() == "9"
    assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langjp.js")

    page.open("system")
    page.card_ready("language")
    page.select("#language-lang", 0)
    page.click("#language button.save")
    page.text_of("#nav a", EN["status"])
    assert langtype() == "0"
    assert board.read("/webs/static/js/lang.js") == board.read("/webs/static/js/langen.js")


def test_clock_operating_mode_and_password(page, shared_board):
    board = shared_board
    page.login()
    page.open("system")
    page.click("#clock button.sync")
    page.message("clock", EN["saved"])
    assert any(a.startswith("date -s 20") for a in board.actions())

    page.select("#workmode-workmode", 1)
    page.click("#workmode button.save")
    page.message("workmode", EN["saved_reboot"])
    assert board.exec("uci", "get", "system.@system[0].workmode").stdout.strip() == "router"

    change_password(page, "Other-pass1", "Other-pass2")
    page.message("account", refusal("password_again", "rule_same"))
    change_password(page, "Other-pass1")
    page.message("login", EN["password_changed"])  # every login ends with the change
    page.login("Other-pass1")
    page.open("system")
    change_password(page, "Wt4pz")
    page.message("login", EN["password_changed"])
    page.login()


def change_password(page, password, again=None):
    page.fill("#account-passwd", password)
    page.fill("#account-again", password if again is None else again)
    page.click("#account button.save")


def firmware_image(path, size):
    """A valid firmware image of `size` bytes (random payload) at path."""
    payload = path.with_suffix(".payload")
    payload.write_bytes(os.urandom(size - 12))  # after the 12-byte header
    subprocess.run([str(REPO / "sim" / "tools" / "fwimage"), "make", str(path), str(payload)],
                   check=True)
    return path


def upload(page, image):
    page.shown("#firmware-file").send_keys(str(image))
    page.click("#firmware button.upgrade")


def test_rejected_firmware_image_is_reported(page, shared_board, tmp_path):
    board = shared_board
    board.ctl("fwverify", "3\n")
    image = firmware_image(tmp_path / "firmware.bin", 3_000_000)  # valid, refused all the same
    page.login()
    page.open("system")
    upload(page, image)
    page.message("firmware", fmt("err_firmware_why", EN["fw_magic"]))
    assert page.find("#firmware-progress").get_attribute("value") == "100"
    assert board.exec("wc", "-c", "/tmp/tmpFW").stdout.split()[0] == "3000000"
    assert "fwverify /tmp/tmpFW" in board.actions()
    page.shot("firmware-rejected")
    board.ctl("fwverify", "0\n")


def test_lan_dhcp_switch_reaches_the_configuration(page, shared_board):
    board = shared_board
    login(board)
    assert_served(board, "lan_conf")
    page.login()
    for on in (False, True):
        page.open("lan")
        page.card_ready("lan")
        page.set_checked("#lan-server", on)
        page.click("#lan button.save")
        page.message("lan", EN["saved_restart"])
        assert f"dhcp.lan.ignore='{0 if on else 1}'" in uci_show(board, "dhcp.lan")
        page.open("lan")  # a new look shows what the router stored
        page.card_ready("lan")
        assert page.find("#lan-server").is_selected() == on
    # A mask that leaves no room for the owner's computer is refused with its rule, by the
    # page before it sends and by the router itself.
    before = uci_show(board, "network.lan")
    page.fill("#lan-mask", "255.255.255.254")
    page.click("#lan button.save")
    page.message("lan", refusal("netmask", "rule_mask_room"))
    assert page.find("#lan-mask-err").text == EN["rule_mask_room"]
    login(board)  # as a script: the browser's session admits only the browser
    assert api(board, "lan_conf", "set", ip="192.168.1.1", mask="255.255.255.255",
               server=1)["error"] == 10002
    assert uci_show(board, "network.lan") == before
    page.fill("#lan-mask", "255.255.255.0")  # nothing left unsaved for the next test


def test_hung_router_is_reported_and_the_page_works_once_it_answers(page, shared_board):
    board = shared_board
    page.login()
    pid = board.exec("pidof", "webapid").stdout.split()[0]
    board.exec("kill", "-STOP", pid, check=True)
    try:
        page.open("lan")
        page.message("lan", EN["err_network"], timeout=10)
    finally:
        board.exec("kill", "-CONT", pid, check=True)
    page.open("status")
    page.open("lan")
    page.card_ready("lan")
    assert page.find("#lan-ip").get_attribute("value") == "192.168.1.1"


def test_wifi_ssid_reaches_the_configuration(page, shared_board):
    board = shared_board
    login(board)
    assert_served(board, "wifi_ap")
    page.login()
    page.open("wifi")
    page.card_ready("wifi24")
    page.set_checked("#wifi24-enable", True)
    page.fill("#wifi24-ssid", "")  # named before anything is sent
    page.click("#wifi24 button.save")
    page.message("wifi24", refusal("ssid", "rule_len", 1, 31))
    page.fill("#wifi24-ssid", "UI test 2.4")
    page.select("#wifi24-encrypt", 1)
    page.fill("#wifi24-key", "secret-key-1")
    page.click("#wifi24 button.save")
    page.message("wifi24", EN["saved_restart"])
    assert "'UI test 2.4'" in uci_show(board, "wireless")
    page.open("wifi")
    page.card_ready("wifi24")
    page.value("#wifi24-ssid", "UI test 2.4")


def test_port_forward_rule_is_added_and_deleted(page, shared_board):
    board = shared_board
    login(board)
    assert_served(board, "portforward_list", "portforward_conf")
    page.login()
    page.open("firewall")
    page.click("#portforward button.add")
    page.fill("#portforward-edit-extport", "8080")
    page.fill("#portforward-edit-intport", "80")
    page.fill("#portforward-edit-intaddress", "192.168.1.50")
    page.select("#portforward-edit-protocol", 0)
    page.fill("#portforward-edit-name", "web,server")  # a "," would break the stored list
    page.click("#portforward button.save")
    page.message("portforward", refusal("rule_name", "rule_rule_name", 63))
    page.fill("#portforward-edit-name", "webserver")
    page.click("#portforward button.save")
    page.message("portforward", EN["saved_restart"])
    page.text_of("#portforward td", "webserver")
    firewall = uci_show(board, "firewall")
    assert "name='webserver'" in firewall and "dest_ip='192.168.1.50'" in firewall
    page.shot("firewall-rule")

    page.settle()
    row = page.text_of("#portforward td", "webserver").find_element("xpath", "..")
    row.find_element("css selector", "button.delete").click()
    page.answer_dialog(yes=True)
    page.message("portforward", EN["saved_restart"])
    page.text_of("#portforward td", EN["none"])
    assert "webserver" not in uci_show(board, "firewall")


def active(page):
    """Where the keyboard focus is: the element's id, or the dialog's when inside one."""
    return page.driver.execute_script(
        "const a = document.activeElement; const d = a.closest('[role=dialog]');"
        " return d ? 'dialog:' + d.parentNode.id : a.id || a.getAttribute('href')")


def leave_by_menu(page, name, yes):
    """Clicks the menu's link to page name on a page with unsaved changes: the page asks
    first, as a modal dialog that holds the focus."""
    page.click(f'#nav a[href="#{name}"]')
    dialog = page.shown("#ask [role=dialog]")
    assert dialog.get_attribute("aria-modal") == "true"
    assert page.find("#" + dialog.get_attribute("aria-labelledby")).text == EN["leave_ask"]
    assert active(page) == "dialog:ask"
    assert axe_violations(page) == []
    if yes:
        page.answer_dialog(yes=True)
        page.wait(lambda: page.driver.execute_script("return document.body.dataset.page") == name,
                  f"page {name}")
        return
    from selenium.webdriver.common.keys import Keys
    for _ in range(3):  # the focus goes round inside the dialog
        page.driver.switch_to.active_element.send_keys(Keys.TAB)
        assert active(page) == "dialog:ask"
    page.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    page.wait(lambda: not page.finds("#ask"), "the dialog to close")
    assert active(page) == f"#{name}"  # back where it was


def test_keys_and_passwords_beyond_their_limit_are_refused_never_cut(page, shared_board):
    board = shared_board
    login(board)
    assert_served(board, "wifi_ap")
    long = "0123456789" * 4
    # The router itself refuses them (and keeps what it had).
    before = uci_show(board, "wireless")
    assert api(board, "wifi_ap", "set", enable=1, ssid="Router", channel=6, hssid=0, bw=0,
               encrypt=1, band="11ng", key=long)["error"] == 10002
    assert api(board, "login_account", "set", passwd=long)["error"] == 10002
    assert uci_show(board, "wireless") == before
    login(board)

    page.login()
    page.open("wifi")
    page.card_ready("wifi24")
    page.set_checked("#wifi24-enable", True)
    page.select("#wifi24-encrypt", 1)
    page.fill("#wifi24-key", long)
    key = page.find("#wifi24-key")
    assert key.get_attribute("value") == long  # nothing cut while typing
    assert page.find("#wifi24-key-count").text == fmt("count", 40, 31)
    # Marked for screen readers at once, with the limit.
    assert key.get_attribute("aria-invalid") == "true"
    assert "wifi24-key-err" in key.get_attribute("aria-describedby").split()
    assert page.find("#wifi24-key-err").text == fmt("rule_len_max", 0, 31)
    assert axe_violations(page) == []  # in this state too
    page.click("#wifi24 button.save")
    page.message("wifi24", refusal("wifi_key", "rule_len_max", 0, 31))
    page.shot("wifi-key-refused")
    assert uci_show(board, "wireless") == before
    # The secret can be shown and hidden again.
    reveal = page.find("#wifi24 button.reveal")
    reveal.click()
    assert key.get_attribute("type") == "text" and reveal.get_attribute("aria-pressed") == "true"
    reveal.click()
    assert key.get_attribute("type") == "password"

    leave_by_menu(page, "system", yes=False)
    assert page.driver.execute_script("return location.hash") == "#wifi"
    leave_by_menu(page, "system", yes=True)
    page.card_ready("language")
    # Both password fields follow one rule: the first one names it.
    change_password(page, long)
    page.message("account", refusal("password_new", "rule_len_max", 0, 31))
    assert page.find("#account-again").get_attribute("aria-invalid") == "true"
    leave_by_menu(page, "status", yes=True)
    login(board)  # the old password still holds


def test_login_lockout_is_explained(own_browser):
    page = own_browser
    page.open("login")
    for attempt in range(5):
        page.fill("#login-name", "admin")
        page.fill("#login-password", f"wrong{attempt}")
        page.click("#login-submit")
        expected = EN["login_locked"] if attempt == 4 else EN["login_failed"]
        page.message("login", expected)
    page.shot("login-locked")


def test_reboot_upgrade_and_reset_bring_the_interface_back(own_browser, ui_board, tmp_path):
    board, page = ui_board, own_browser
    page.login()
    page.open("system")
    page.driver.execute_script("RESTART_LIMIT = 1")  # the addresses at once, not after minutes
    page.click("#reboot button.reboot")
    page.answer_dialog(yes=True)
    with page.outage():
        # The overlay keeps counting and offers the address where the router may be.
        here = page.driver.execute_script("return addressOf(location.hostname)")
        page.text_of("#restart .places a", here)
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    assert board.boots() == 2
    assert "reboot" in board.actions()

    image = firmware_image(tmp_path / "firmware.bin", 500_000)
    page.login()
    page.open("system")
    upload(page, image)
    page.answer_dialog(yes=True)  # the image's details, keeping the settings
    with page.outage():
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    assert "sysupgrade /tmp/tmpFW" in board.actions()
    assert board.boots() == 3

    # A factory reset brings the factory language back, among everything else.
    fr = texts("fr")
    page.login(lang=4)
    page.text_of("#nav a", fr["status"])
    page.open("system")
    page.driver.execute_script("RESTART_LIMIT = 1")
    page.click("#reset button.default")
    page.answer_dialog(yes=True)
    with page.outage():
        # A reset router may be at its factory address.
        factory = page.driver.execute_script("return addressOf('192.168.1.1')")
        page.text_of("#restart .places a", factory)
        page.message("login", fr["restarted"], timeout=RESTART_WAIT)
    assert "firstboot -y" in board.actions()
    page.driver.refresh()
    page.text_of("#login-submit", EN["login"])
    page.login()
