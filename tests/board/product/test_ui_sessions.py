"""Log out, browser sessions and the log page in Chromium through the front server: a
login binds the browser, log out and an idle session bring the login back (and after it
the page the owner was on), and the log page shows a page write without its secret."""
import time

from test_ui import (EN, Browser, api, axe_violations, browser, login, need_browser, page,  # noqa: F401
                     shared_board)

IDLE = 2  # seconds a session may stay without a request in these tests


def on_page(page):
    return page.driver.execute_script("return document.body.dataset.page")


def asked_to_log_in(page):
    page.wait(lambda: on_page(page) == "login", "the login page")


def submit_login(page, then):
    """Logs in on the login page that is shown; waits for page then."""
    page.fill("#login-name", "admin")
    page.fill("#login-password", "Wt4pz")
    page.click("#login-submit")
    page.wait(lambda: on_page(page) == then, f"page {then} after the login")


def test_log_out_asks_this_and_every_other_browser_on_the_address_to_log_in(page, shared_board):
    board = shared_board
    page.login()
    page.open("lan")
    page.card_ready("lan")
    # A second browser on the same address, and a script there, are not logged in.
    other = Browser(board)
    try:
        other.open("lan")
        asked_to_log_in(other)
        assert api(board, "rtime_info")["error"] == 10007
        page.open("wifi")
        page.card_ready("wifi24")  # this browser still is

        page.click("#logout")
        page.message("login", EN["logged_out"])
        page.open("lan")
        asked_to_log_in(page)
        other.open("status")
        asked_to_log_in(other)
        other.assert_no_errors()
    finally:
        other.quit()
    submit_login(page, "lan")  # back where the owner was going


def test_an_idle_session_ends_and_the_login_returns_to_the_page(page, shared_board):
    board = shared_board
    board.exec("uci", "set", f"system.@system[0].session_idle={IDLE}", check=True)
    board.exec("uci", "commit", "system", check=True)
    try:
        page.login()
        page.open("lan")
        page.card_ready("lan")
        time.sleep(IDLE + 2)  # nothing is asked meanwhile (the loop sweeps each second)
        page.click('#nav a[href="#wifi"]')
        page.message("login", EN["err_login"])
        submit_login(page, "wifi")
        page.card_ready("wifi24")
    finally:
        board.exec("uci", "delete", "system.@system[0].session_idle", check=True)
        board.exec("uci", "commit", "system", check=True)


def test_log_page_shows_a_page_write_without_its_secret(page, shared_board, tmp_path):
    board = shared_board
    board.ctl("syslog", "dnsmasq: older\nhostapd: newest\n")
    login(board)
    secret = "Log-Page-Secret-7"
    assert api(board, "wifi_ap", "set", enable=1, ssid="Router", channel=6, hssid=0, bw=0,
               encrypt=1, band="11ng", key=secret)["error"] == 0
    page.open("log")
    mgmt = page.wait(lambda: "opt=wifi_ap" in (t := page.find("#mgmtlog pre").text) and t,
                     "the page write in the management log")
    assert secret not in mgmt and "key=***" in mgmt
    lines = page.find("#syslog pre").text.split("\n")
    assert lines[:2] == ["hostapd: newest", "dnsmasq: older"]
    assert axe_violations(page) == []
    page.shot("log")

    # The download holds what the card shows.
    page.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": str(tmp_path)})
    page.click("#syslog button.download")
    saved = page.wait(lambda: (f := tmp_path / "syslog.txt").exists() and f.read_text(),
                      "the download")
    assert saved.split("\n")[:2] == lines[:2]
