"""Changes that can cut the owner off, made from the owner's computer: a Chromium on the
board's LAN host, which has its address from the board's DHCP server and must renew it
to reach the router at a new LAN address. The router undoes a change that the page does
not confirm in time (30 s here, the shortest the router takes).
"""
import time

import pytest

from lanbrowser import LanChromium
from test_ui import (CHROMIUM_FLAGS, EN, Browser, api, browser, fmt,  # noqa: F401
                     login, need_browser, refusal, shared_board, uci_show)

ROLLBACK = 30  # seconds: what the tests make the page ask for
OLD, NEW = "192.168.1.1", "10.9.8.1"
MOVE_WAIT = 60  # a LAN move: the network restarts and the LAN host renews its lease


class LanBrowser(Browser):
    """The test's Browser, run on the LAN host and pointed at the router's LAN address."""

    def __init__(self, board):
        self.board = board
        self.chrome = LanChromium(board, CHROMIUM_FLAGS)
        self.driver = self.chrome.driver
        self.base = f"http://{OLD}/"

    def quit(self):
        self.chrome.quit()

    def where(self):
        return self.driver.execute_script("return location.href")


@pytest.fixture(scope="module")
def lan_browser(need_browser, shared_board):
    shared_board.lan_lease()
    b = LanBrowser(shared_board)
    yield b
    b.quit()


@pytest.fixture
def owner(lan_browser):
    """The LAN host's browser with a short way back, checked for console errors."""
    lan_browser.errors()
    lan_browser.login()
    lan_browser.driver.execute_script(f"ROLLBACK.network = {ROLLBACK}")
    yield lan_browser
    assert lan_browser.errors(ignore_network=True) == []


def lan_subnet(board):
    return board.lan_lease().rsplit(".", 1)[0]


def wait_lease(board, prefix, timeout):
    board.wait_for(lambda: any(a.startswith(prefix) for a in board.addresses("eth0", host="lan")),
                   timeout, f"a LAN host address in {prefix}")


def test_lan_move_is_confirmed_from_the_new_address_and_stays(owner, shared_board):
    board, page = shared_board, owner
    page.open("lan")
    page.card_ready("lan")
    # A mask that leaves no room for the owner's computer: refused by the page with its
    # rule, and by the router itself.
    page.fill("#lan-mask", "255.255.255.255")
    page.click("#lan button.save")
    page.message("lan", refusal("netmask", "rule_mask_room"))
    login(board)
    assert api(board, "lan_conf", "set", ip=OLD, mask="255.255.255.255", server=1,
               rollback=ROLLBACK)["error"] == 10002
    assert api(board, "apply_confirm")["pending"] == 0

    page.fill("#lan-mask", "255.255.255.0")
    page.fill("#lan-ip", NEW)
    page.click("#lan button.save")
    page.shown("#apply [role=dialog]")
    page.text_of("#apply a", f"http://{NEW}/")
    # The browser follows the router once the LAN host has its new address; the page
    # there confirms, leaves no token in the address and says so.
    page.text_of("#notice", fmt("apply_kept_at", f"http://{NEW}/"), MOVE_WAIT)
    assert page.where() in (f"http://{NEW}/", f"http://{NEW}/#login")
    assert lan_subnet(board) == "10.9.8"
    assert api(board, "apply_confirm")["pending"] == 0
    assert "network.lan.ipaddr='10.9.8.1'" in uci_show(board, "network.lan")
    page.shot("lan-moved")

    # Back to the factory address, without a way back (as an older page would).
    login(board)
    assert api(board, "lan_conf", "set", ip=OLD, mask="255.255.255.0", server=1)["error"] == 0
    wait_lease(board, "192.168.1.", MOVE_WAIT)


def test_lan_move_never_confirmed_is_undone_also_without_the_web_daemon(owner, shared_board,
                                                                        browser):
    """The owner moves the LAN and switches its DHCP server off: the computer gets no
    address in the new subnet, so nothing confirms. The router undoes the change by
    itself, with the web daemon killed meanwhile, and the computer gets its old subnet
    back; the page says where the router is."""
    board, page = shared_board, owner
    page.open("lan")
    page.card_ready("lan")
    page.fill("#lan-ip", NEW)
    page.set_checked("#lan-server", False)
    page.click("#lan button.save")
    saved = time.monotonic()
    page.shown("#apply [role=dialog]")

    # Meanwhile no other change is taken, and a page says why.
    # (once the bridge has moved: a connection made before the move would hang)
    board.wait_for(lambda: f"{NEW}/24" in board.addresses("br-lan"), 10, "the move")
    browser.errors()
    browser.login()
    browser.open("wifi")
    browser.card_ready("wifi24")
    browser.click("#wifi24 button.save")
    browser.message("wifi24", EN["apply_pending"])
    login(board)  # as a script: the host-side browser's session admits only that browser
    reply = api(board, "dmz_conf", "set", enable=0)
    assert reply["error"] == 10001 and reply["message"] == "A change awaits confirmation"
    browser.assert_no_errors()

    pid = board.exec("pidof", "webapid").stdout.split()[0]
    board.exec("kill", "-9", pid, check=True)
    try:
        undone = page.text_of("#apply p", fmt("apply_undone", f"http://{OLD}/"), ROLLBACK + 15)
        assert undone.find_element("css selector", "a").get_attribute("href") == f"http://{OLD}/"
        wait_lease(board, "192.168.1.", ROLLBACK + 15 - (time.monotonic() - saved))
        assert "dhcp.lan.ignore='0'" in uci_show(board, "dhcp.lan")
        assert "network.lan.ipaddr='192.168.1.1'" in uci_show(board, "network.lan")
    finally:
        board.exec("webapid", check=True)
    # The old address answers: the restarted web daemon asks for a new login there, and
    # the page reads the settings the router is back to.
    page.click("#apply button")
    page.login()
    page.open("lan")
    page.card_ready("lan")
    page.value("#lan-ip", OLD)
    assert page.find("#lan-server").is_selected()
