"""The platform libraries export exactly their interface, under the right names."""
import re

import pytest

from conftest import build_dir

FLASH_API = {"qvnex_flash_read", "qvnex_flash_write"}

PLATFORM = {
    # configuration access
    "nvram_get_blockindex", "nvram_get_Platformlib", "nvram_set_Platformlib",
    "nvram_commit_Platformlib", "nvram_getdestroyFlag_Platformlib", "nvram_getcrc_Platformlib",
    "nvram_bufgetall_Platformlib", "nvram_bufsetall_Platformlib", "Nvram_Add_Config_Item",
    "getWorkModePlatformlib", "getWanModePlatformlib", "setWanModePlatformlib",
    "getLanIfNamePlatformlib", "getWlanIfNamePlatformlib", "getWlan5GIfNamePlatformlib",
    "getWanIfPhyNamePlatformlib", "getWanRockNamePlatformlib", "getWanIfNamePlatformlib",
    "hasWifi5gPlatformlib", "setWandnsPlatformlib", "getWandnsPlatformlib",
    "getDnsByFilePlatformlib", "work_mode_str",
    # factory MACs
    "flash_read_wlan_mac_ar9331", "flashReadWirelessMacPlatformlib",
    "flashReadWlanNetMacPlatformlib", "flashReadWanMacPlatformlib",
    "flashReadNicConfPlatformlib", "getWlanMacFromFlashPlatformlib",
    "getFormatWanMacFromFlashPlatformlib", "writeWlanMacToFlashPlatformlib",
    # link and wireless status
    "getWanPortPhyStatusPlatformlib", "getWifiStaPhyStatusPlatformlib",
    "getWifiStaPhyStatusMorePlatformlib", "getWifiStaPhyStatusOldPlatformlib",
    "getWispPhyStatusPlatformlib", "getWifiWpsStatusPlatformlib",
    "getWifiStaRssiAndQuaPlatformlib", "getPortPhyStatusPlatformlib",
    "appIsWirelessFormInterface", "appIsWirelessClientPlatformlib",
    "disConnectAllsta24gPlatformlib", "disConnectAllsta58gPlatformlib", "getApListPlatformlib",
    # defaults, firmware, PHY
    "systemRestorePlatformlib", "checkFirmwarePlatformlib", "switchPowerControlPlatformlib",
    "saveWanInfoToFile", "ParseValidInfo",
}


def exports(board, lib):
    r = board.exec("nm", "-D", "--defined-only", str(build_dir() / "lib" / lib))
    assert r.returncode == 0, r.stderr
    names = set()
    for line in r.stdout.splitlines():
        parts = line.split()
        # A sanitizer build adds its own bookkeeping symbols.
        if len(parts) == 3 and parts[1] in "TDRBV" and not parts[2].startswith("__odr_asan"):
            names.add(parts[2])
    return names


@pytest.mark.parametrize("lib, want", [
    ("libqvnexflashapi.so", FLASH_API),
    ("libnexPlatCommon.so", PLATFORM),
])
def test_exports_exactly_the_interface(module_board, lib, want):
    assert exports(module_board, lib) == want


def test_flash_api_soname(module_board):
    r = module_board.exec("readelf", "-d", str(build_dir() / "lib" / "libqvnexflashapi.so"))
    assert re.search(r"\(SONAME\)\s+Library soname: \[libqvnexflashapi\.so\.0\.1\]", r.stdout)
