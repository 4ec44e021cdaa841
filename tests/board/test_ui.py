"""The web interface as a person uses it: a headless Chromium talks to the board's
front web server (lighttpd), which serves the pages and passes the API to webapid.

Every browser test fails on any error in the browser's console. Screenshots of the
main pages go to $UI_SCREENSHOTS (default <build>/test-output/ui).
"""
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

LANG_DIR = REPO / "sim" / "rootfs" / "webs" / "static" / "js"
UI_DIR = REPO / "ui"
BROWSER = "192.168.1.100"  # the address the relay connects from: what the router sees
WAIT = 30  # seconds for anything the browser waits for (sanitizer builds are slow)
RESTART_WAIT = 90  # seconds a reboot may take until the interface is back
NOT_SERVED = 20100000


def texts(code="en"):
    """The texts of a language file, as the page sees them."""
    body = (LANG_DIR / f"lang{code}.js").read_text()
    return json.loads(re.search(r"var langText = (\{.*\});", body, re.S).group(1))


EN = texts("en")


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
    size = sum(p.stat().st_size for p in UI_DIR.rglob("*") if p.is_file())
    assert size < 150_000, f"the interface takes {size} bytes"
    codes = [p.name[4:-3] for p in LANG_DIR.glob("lang?*.js")]
    assert len(codes) == 10
    for code in codes:
        assert texts(code).keys() == EN.keys(), code
    assert (LANG_DIR / "lang.js").read_text() == (LANG_DIR / "langen.js").read_text()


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

    def open(self, page):
        """Goes to a page of the interface (or to the login page it sends us to)."""
        self.driver.get(self.base + "#" + page)
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.page")
                  in (page, "login"), f"page {page}")

    def fill(self, css, text):
        e = self.shown(css)
        e.clear()
        e.send_keys(text)

    def select(self, css, value):
        from selenium.webdriver.support.ui import Select
        Select(self.shown(css)).select_by_value(str(value))

    def click(self, css):
        self.wait(lambda: self.shown(css).is_enabled(), f"{css} to be enabled")
        self.shown(css).click()

    def set_checked(self, css, on):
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
        self.wait(lambda: self.driver.execute_script("return location.hash") == "#status",
                  "the status page after logging in")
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


def test_every_page_shows_its_settings(page, shared_board):
    login(shared_board)
    for name in MAIN_PAGES:
        page.open(name)
        cards = page.finds("main .card")
        assert cards, name
        for card in cards:
            cid = card.get_attribute("id")
            # Each card has read its handler (a card the router does not serve says
            # so, and fails the test).
            page.wait(lambda: card.find_elements("css selector", "button.save:enabled,"
                                                 " button.add:enabled, button.next:enabled")
                      or "na" in card.get_attribute("class").split()
                      or not card.find_elements("css selector", "button.save, button.add,"
                                                " button.next"),
                      f"card {cid} on {name}")
            assert "na" not in card.get_attribute("class").split(), \
                f"card {cid} on {name}: " + card.find_element("css selector", ".msg").text
        page.shot(name)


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
    page.message("account", EN["err_field"].replace("%s", EN["password_again"]))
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
    page.message("firmware", EN["err_firmware"].replace("%s", "3"))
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
    page.message("wifi24", EN["err_field"].replace("%s", EN["ssid"]))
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
    page.message("portforward", EN["err_field"].replace("%s", EN["rule_name"]))
    page.fill("#portforward-edit-name", "webserver")
    page.click("#portforward button.save")
    page.message("portforward", EN["saved_restart"])
    page.text_of("#portforward td", "webserver")
    firewall = uci_show(board, "firewall")
    assert "name='webserver'" in firewall and "dest_ip='192.168.1.50'" in firewall
    page.shot("firewall-rule")

    row = page.text_of("#portforward td", "webserver").find_element("xpath", "..")
    row.find_element("css selector", "button.delete").click()
    page.answer_dialog(yes=True)
    page.message("portforward", EN["saved_restart"])
    page.text_of("#portforward td", EN["none"])
    assert "webserver" not in uci_show(board, "firewall")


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
    page.click("#reboot button.reboot")
    page.answer_dialog(yes=True)
    with page.outage():
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    assert board.boots() == 2
    assert "reboot" in board.actions()

    image = firmware_image(tmp_path / "firmware.bin", 500_000)
    page.login()
    page.open("system")
    upload(page, image)
    with page.outage():
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    assert "sysupgrade /tmp/tmpFW" in board.actions()
    assert board.boots() == 3

    # A factory reset brings the factory language back, among everything else.
    fr = texts("fr")
    page.login(lang=4)
    page.text_of("#nav a", fr["status"])
    page.open("system")
    page.click("#reset button.default")
    page.answer_dialog(yes=True)
    with page.outage():
        page.message("login", fr["restarted"], timeout=RESTART_WAIT)
    assert "firstboot -y" in board.actions()
    page.driver.refresh()
    page.text_of("#login-submit", EN["login"])
    page.login()
