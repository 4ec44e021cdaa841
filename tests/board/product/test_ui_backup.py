"""Backup, restore and the firmware check in the browser, through the front server: a
backup restored onto a router changed in between gives back the saved router, refused
archives change nothing, and the firmware page asks with the image's details before it
flashes, here with the factory settings."""
import hashlib
import io
import os
import subprocess
import tarfile

from test_ui import EN, REPO, RESTART_WAIT, fmt, front, need_browser, own_browser, ui_board
from test_ui import upload as upload_firmware

__all__ = ["need_browser", "own_browser", "ui_board"]  # fixtures

EVERY = "for f in /etc/config/*; do echo \"== $f\"; cat \"$f\"; done"


def saved_download(page, folder):
    """Clicks the download button and returns the bytes of the file the browser saved."""
    page.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": str(folder)})
    page.click("#backup button.download")
    page.wait(lambda: [p for p in folder.glob("*.tar")], "the backup in the downloads")
    path = next(folder.glob("*.tar"))
    page.message("backup", fmt("backup_saved", path.name))
    return path.read_bytes()


def restore_file(page, path):
    page.shown("#backup-file").send_keys(str(path))
    page.click("#backup button.restore")


def test_backup_restore_and_factory_firmware(own_browser, ui_board, tmp_path):
    board, page = ui_board, own_browser
    page.login()
    page.open("system")
    page.text_of("#backup p", EN["backup_note"])  # the page says the secrets stay in it
    downloads = tmp_path / "downloads"
    downloads.mkdir()
    data = saved_download(page, downloads)
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        saved = {m.name[len("config/"):]: tar.extractfile(m).read()
                 for m in tar.getmembers() if m.name != "manifest"}
    assert len(saved) == 35

    # The router changes in between.
    for path in ("system.@system[0].hostname=between", "wireless.default_radio0.ssid=Between",
                 "firewall.@defaults[0].input=DROP"):
        board.exec("uci", "set", path, check=True)
    board.exec("uci", "commit", check=True)
    changed = board.sh(EVERY).stdout

    # Refused with their reason in words, nothing changed: damaged, another model's,
    # too large (the page refuses it before sending; the front server would too).
    damaged = bytearray(data)
    damaged[damaged.find(b"option hostname") + 8] ^= 1
    foreign = data.replace(b"model=QCA953x-V1.0", b"model=QCA953x-V9.9")
    cases = [(bytes(damaged), "bk_damaged"), (foreign, "bk_foreign"),
             (data + bytes(1024 * 1024), "bk_too_large")]
    for n, (bad, reason) in enumerate(cases):
        path = tmp_path / f"bad{n}.tar"
        path.write_bytes(bad)
        restore_file(page, path)
        page.message("backup", fmt("err_backup_why", fmt(reason)))
    assert board.sh(EVERY).stdout == changed
    board.exec("rm", "-f", "/tmp/backup.tar")  # what the last check refused
    status, _, _ = front(board, "POST", "/cgi-bin/upload?backup", data + bytes(1024 * 1024))
    assert status == 413 and not board.exists("/tmp/backup.tar")

    # The saved one: the page asks, the router restarts with it.
    good = tmp_path / "good.tar"
    good.write_bytes(data)
    restore_file(page, good)
    page.wait(lambda: page.finds("#ask"), "the question before the restore")
    page.answer_dialog(yes=True)
    with page.outage():
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    for name, text in saved.items():
        assert board.read("/etc/config/" + name).encode() == text, name

    # Firmware: the page shows the image's size, version and checksum and asks; the
    # owner starts with the factory settings.
    payload, versioned = tmp_path / "payload", tmp_path / "versioned.bin"
    payload.write_bytes(os.urandom(300_000))
    subprocess.run([str(REPO / "sim" / "tools" / "fwimage"), "make", str(versioned),
                    str(payload), "brisk-new-v29"], check=True)
    page.login()
    page.open("system")
    upload_firmware(page, versioned)
    page.text_of("#ask dd[data-member=fw_version]", "brisk-new-v29")
    page.text_of("#ask dd[data-member=fw_checksum]",
                 hashlib.sha256(versioned.read_bytes()).hexdigest())
    page.text_of("#ask dd[data-member=fw_size]",
                 fmt("fw_bytes", versioned.stat().st_size))
    assert page.find("#keep-1").is_selected()  # keeping the settings is the default
    page.shot("firmware-confirm")
    page.click("#keep-0")
    page.answer_dialog(yes=True)
    with page.outage():
        page.message("login", EN["restarted"], timeout=RESTART_WAIT)
    assert "sysupgrade -n /tmp/tmpFW" in board.actions()
    assert board.sh("diff -r /sim/skel/etc/config /etc/config").returncode == 0
