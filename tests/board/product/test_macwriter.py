"""macwriter: factory MAC addresses into the board's "art" partition."""
import os
import re

import pytest

BLOCK = 0x10000
OFFSETS = [0x1002, 0x0006, 0x0000, 0x5002]  # base + 0 .. base + 3


def art_image(board):
    """Host path of the board's art image (the board's /board/dev/mtdN)."""
    flash = board.state / "flash"
    for line in (flash / "proc" / "mtd").read_text().splitlines():
        m = re.match(r'mtd(\d+): \S+ \S+ "art"$', line)
        if m:
            return flash / "dev" / f"mtd{m.group(1)}"
    raise AssertionError("no art partition")


@pytest.fixture
def calibrated(module_board):
    """The art partition filled with calibration-like bytes; (board, path, bytes)."""
    path = art_image(module_board)
    data = bytes((i * 7 + (i >> 8)) & 0xFF for i in range(BLOCK))
    path.write_bytes(data)
    return module_board, path, data


def expect(data, macs):
    image = bytearray(data)
    for at, mac in zip(OFFSETS, macs):
        image[at:at + 6] = bytes.fromhex(mac)
    return bytes(image)


@pytest.mark.parametrize("base, first, macs", [
    ("00aabbccddee", 0,
     ["00aabbccddee", "00aabbccddef", "00aabbccddf0", "00aabbccddf1"]),
    # The count wraps in the last four bytes and never reaches the first two;
    # either case is accepted, the head is echoed as typed.
    ("0A0BffffFFFF", 10,
     ["0a0bffffffff", "0a0b00000000", "0a0b00000001", "0a0b00000002"]),
    # Only the first 12 characters are the address; the rest is ignored.
    ("00aabbccddee77", 0,
     ["00aabbccddee", "00aabbccddef", "00aabbccddf0", "00aabbccddf1"]),
])
def test_writes_four_addresses_and_keeps_every_other_byte(calibrated, base, first, macs):
    board, path, data = calibrated
    r = board.exec("macwriter", "writemacaddr", base)
    assert r.returncode == 0, r.stderr
    top = bytes.fromhex(macs[0])
    assert r.stdout == (f"\r\noutput={base[:12]}----{first}--00"
                        "\r\n" + "-".join(f"{b:02x}" for b in top) + "\nwrite ok")
    assert path.read_bytes() == expect(data, macs)


@pytest.mark.parametrize("argv, out, err", [
    ([], "\r\npara error\r\n", ""),
    (["writemacaddr"], "\r\npara error\r\n", ""),
    (["readmacaddr", "00aabbccddee"], "\n papr err 2", ""),
    (["writemacaddr", "00:aa:bb:cc:dd:ee"], "", "12 hexadecimal digits"),
    (["writemacaddr", "00aabbccdd"], "", "12 hexadecimal digits"),
    (["writemacaddr", "00aabbccddzz"], "", "12 hexadecimal digits"),
])
def test_usage_errors_change_nothing(calibrated, argv, out, err):
    board, path, data = calibrated
    r = board.exec("macwriter", *argv)
    assert r.returncode == 1
    assert r.stdout == out
    assert err in r.stderr
    assert path.read_bytes() == data


@pytest.mark.parametrize("listing, size, message", [
    ('mtd0: 00004000 00001000 "art"\n', 0x4000, "Reading from mtd failed"),  # short
    ('mtd0: 00010000 00010000 "Factory"\n', BLOCK, "Could not open mtd device"),  # none
])
def test_unreadable_art_is_never_written(module_board, listing, size, message):
    # A flash of its own inside the board, so the board's stays as it is.
    root = "/tmp/flash-" + os.urandom(4).hex()
    module_board.sh(f"mkdir -p {root}/proc {root}/dev && "
                    f"printf '%s' 'dev:    size   erasesize  name\n{listing}' > {root}/proc/mtd && "
                    f"head -c {size} /dev/zero > {root}/dev/mtd0", check=True)
    r = module_board.exec("env", f"BOARD_ROOT={root}", "macwriter", "writemacaddr",
                          "00aabbccddee")
    assert r.returncode == 1
    assert message in r.stderr
    assert "nothing written" in r.stderr
    assert "write ok" not in r.stdout
    assert module_board.exec("cmp", "-n", str(size), "/dev/zero", f"{root}/dev/mtd0").returncode == 0
