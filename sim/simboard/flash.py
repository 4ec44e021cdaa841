"""Partition images of the board's flash: /board/proc/mtd and /board/dev/mtdN.

Images are regular files, blank (all 0xFF) as erased NOR flash. The big
partitions are kept small: nothing on the board reads a kernel or rootfs image.
"""
import subprocess
from pathlib import Path

from . import layout

KIB = 1024
ERASESIZE = 64 * KIB
PARTITIONS = [  # name, size
    ("u-boot", 256 * KIB),
    ("u-boot-env", 64 * KIB),
    ("art", 64 * KIB),
    ("kernel", 256 * KIB),
    ("rootfs", 256 * KIB),
    ("rootfs_data", 128 * KIB),
    ("Factory", 64 * KIB),
]


# Where macwriter puts the base address + 0..3 in "art".
ART_MACS = (0x1002, 0x0006, 0x0000, 0x5002)


def art_macs(flash_dir):
    """The four factory MACs (base + 0..3) as written to "art", or None while the
    partition holds none (blank: not provisioned)."""
    art = [i for i, (name, _) in enumerate(PARTITIONS) if name == "art"][0]
    try:
        image = (Path(flash_dir) / "dev" / f"mtd{art}").read_bytes()
    except OSError:
        return None
    macs = [image[at:at + 6] for at in ART_MACS]
    if any(len(m) < 6 or m == b"\xff" * 6 for m in macs):
        return None
    return macs


def mtd_listing():
    lines = ["dev:    size   erasesize  name"]
    for i, (name, size) in enumerate(PARTITIONS):
        lines.append(f'mtd{i}: {size:08x} {ERASESIZE:08x} "{name}"')
    return "\n".join(lines) + "\n"


def create(flash_dir, mac, build, log=None):
    """Creates blank images once per state dir; lets provision-flash write the MACs
    until it has succeeded once (it needs macwriter, which may not be built yet)."""
    flash_dir = Path(flash_dir)
    if not (flash_dir / "proc" / "mtd").exists():
        (flash_dir / "proc").mkdir(parents=True, exist_ok=True)
        (flash_dir / "dev" / "mtd").mkdir(parents=True, exist_ok=True)
        for i, (_, size) in enumerate(PARTITIONS):
            (flash_dir / "dev" / f"mtd{i}").write_bytes(b"\xff" * size)
            # "/dev/mtd/%d" is the other node name the programs try.
            (flash_dir / "dev" / "mtd" / str(i)).symlink_to(f"../mtd{i}")
        # Written last: its presence marks finished images.
        (flash_dir / "proc" / "mtd").write_text(mtd_listing())
    _provision(flash_dir, mac, build, log)


def _provision(flash_dir, mac, build, log):
    done = flash_dir / ".provisioned"
    provision = layout.SIM_DIR / "provision-flash"
    if done.exists() or not provision.exists():
        return
    env = {"PATH": f"{build}/bin:/usr/sbin:/usr/bin:/sbin:/bin", "NEX_BUILD": str(build),
           "BOARD_ROOT": str(flash_dir),
           **layout.sanitizer_env(flash_dir.parent / "sim" / "sanitizer")}
    r = subprocess.run([str(provision), str(flash_dir), layout.mac_text(mac)], env=env,
                       check=False, stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT,
                       timeout=30)
    if r.returncode == 0:
        done.touch()
