"""The DHCP page and the LAN page's pool in Chromium: the LAN host in the client list,
a reservation that gives it its fixed address, a pool change that moves it."""
from test_ui import (EN, api, axe_violations, browser, fmt, login, need_browser, page,  # noqa: F401
                     refusal, shared_board, uci_show)

RESERVED = "192.168.1.60"


def lan_host_address(board):
    a = board.addresses("eth0", host="lan")
    return a[0].split("/")[0] if a else None


def renew_until(board, address):
    """Has the LAN host's DHCP client renew its lease now (busybox udhcpc renews on
    SIGUSR1), as a computer does from time to time, until it holds address: the DHCP
    server may still be restarting with its new configuration at the first try."""
    def renewed():
        board.exec("sh", "-c", "kill -USR1 $(cat /run/udhcpc.pid)", host="lan", check=True)
        try:
            return board.wait_for(lambda: lan_host_address(board) == address, 3)
        except AssertionError:
            return False
    board.wait_for(renewed, 30, f"the LAN host at {address}")


def reopen(page, name):
    """Shows page name anew (opening the page shown does not read it again)."""
    page.open("status")
    page.open(name)


def row_of(page, table, text):
    return page.text_of(f"#{table} td", text).find_element("xpath", "..")


def test_reservation_gives_the_lan_host_its_fixed_address(page, shared_board):
    board = shared_board
    login(board)
    address = board.lan_lease().split("/")[0]
    page.login()
    page.open("dhcp")
    # The client list shows the LAN host with the address it holds.
    row = row_of(page, "dhcp-clients", "lan-host")
    assert address in row.text
    assert axe_violations(page) == []
    page.shot("dhcp")

    # Reserving from the list fills in the device; the router's own address is refused
    # with its rule, before anything is sent.
    row.find_element("css selector", "button.reserve").click()
    page.value("#reservation-name", "lan-host")
    page.value("#reservation-ip", address)
    page.fill("#reservation-ip", "192.168.1.1")
    page.click("#reservations button.save")
    page.message("reservations", refusal("ipaddr", "rule_lan_host", "192.168.1.1/255.255.255.0",
                                         "192.168.1.1"))
    page.fill("#reservation-ip", RESERVED)
    page.click("#reservations button.save")
    page.message("reservations", EN["saved"])
    row_of(page, "reservations", RESERVED)
    assert f"ip='{RESERVED}'" in uci_show(board, "dhcp")

    renew_until(board, RESERVED)
    board.wait_for(lambda: f" {RESERVED} lan-host " in board.read("/tmp/dhcp.leases"),
                   what="the new lease written")
    reopen(page, "dhcp")
    row = row_of(page, "dhcp-clients", "lan-host")
    assert RESERVED in row.text and EN["reserved"] in row.text

    row_of(page, "reservations", RESERVED).find_element("css selector", "button.delete").click()
    page.answer_dialog(yes=True)
    page.message("reservations", EN["saved"])
    page.text_of("#reservations td", EN["none"])
    assert "=host" not in uci_show(board, "dhcp")


def test_pool_change_moves_the_lan_host_into_the_new_pool(page, shared_board):
    board = shared_board
    login(board)
    board.lan_lease()
    page.login()
    page.open("lan")
    page.card_ready("lan")
    page.text_of("#lan dd[data-member=sip]", "192.168.1.100")
    # A pool over the router's address is refused with its rule.
    page.fill("#lan-dhcpStart", "1")
    page.click("#lan button.save")
    page.message("lan", refusal("pool_first", "rule_pool", "192.168.1.1", "192.168.1.150",
                                "192.168.1.1"))
    page.fill("#lan-dhcpStart", "30")
    page.fill("#lan-dhcpLimit", "20")
    # The pool shown is the one the fields give.
    page.text_of("#lan dd[data-member=sip]", "192.168.1.30")
    page.text_of("#lan dd[data-member=eip]", "192.168.1.49")
    page.click("#lan button.save")
    page.message("lan", EN["saved_restart"])
    assert "dhcp.lan.start='30'" in uci_show(board, "dhcp.lan")
    # The network restart takes the LAN host's link down; it asks anew and gets an
    # address of the new pool.
    board.wait_for(lambda: (a := lan_host_address(board)) and 30 <= int(a.split(".")[3]) <= 49,
                   40, "the LAN host's address in the new pool")
    reopen(page, "lan")
    page.card_ready("lan")
    page.text_of("#lan dd[data-member=eip]", "192.168.1.49")
    # A script from the browser's address logs in for itself (the browser's
    # session does not admit it).
    login(board)
    assert api(board, "lan_conf")["eip"] == "192.168.1.49"
