"""The firmware build against the platform's UCI library (-DNEX_PLATFORM_UCI=ON,
what the package recipe sets): the project's own store and `uci` command are
neither built nor installed, everything that used them links the platform's
libuci, and libnvtrans's pkg-config file names it by its link flag.

Only the configuration is checked (the platform's header is not available
here): a stand-in libuci.so and an empty uci.h let CMake configure a host build
in the build tree.
"""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("NEX_BUILD", SOURCE / "build"))


@pytest.fixture(scope="module")
def tree():
    top = BUILD / "platform-uci-test"
    shutil.rmtree(top, ignore_errors=True)
    (top / "include").mkdir(parents=True)
    (top / "include/uci.h").write_text("")
    (top / "lib").mkdir()
    (top / "stub.c").write_text("int uci_stub;\n")
    subprocess.run(["cc", "-shared", "-o", str(top / "lib/libuci.so"), str(top / "stub.c")],
                   check=True)
    r = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(top / "b"), "-DNEX_PLATFORM_UCI=ON",
                        "-DBUILD_TESTING=OFF", f"-DNEX_UCI_INCLUDE_DIR={top}/include",
                        f"-DNEX_UCI_LIBRARY={top}/lib/libuci.so"],
                       capture_output=True, text=True, env=dict(os.environ, CC="cc", CXX="c++"))
    assert r.returncode == 0, r.stdout + r.stderr
    yield top
    shutil.rmtree(top, ignore_errors=True)


def test_platform_library_replaces_the_projects_store(tree):
    b = tree / "b"
    targets = subprocess.run(["cmake", "--build", str(b), "--target", "help"],
                             capture_output=True, text=True, check=True).stdout.split()
    assert "nvtool" in targets and "webapid" in targets
    assert not {"uci", "libuci", "uci_core"} & set(targets)

    stub = f"{tree}/lib/libuci.so"
    for target, link in [("nvtrans", "libnvtrans/CMakeFiles/nvtrans.dir/link.txt"),
                         ("webapid", "webapid/CMakeFiles/webapid.dir/link.txt")]:
        text = (b / link).read_text()
        assert stub in text and "uci_api" not in text and "uci_core" not in text, target
    # nvtool reaches the store through the shared libnvtrans.
    text = (b / "nvtool/CMakeFiles/nvtool.dir/link.txt").read_text()
    assert "libnvtrans.so" in text and "uci_api" not in text and "uci_core" not in text

    # Nothing compiled for the firmware sees the project's own uci.h; it reads
    # the platform's tree through the accessors written for that library.
    commands = (b / "compile_commands.json").read_text()
    assert f"{SOURCE}/libuci/platform" in commands
    commands = commands.replace(f"{SOURCE}/libuci/platform", "")
    assert f"{SOURCE}/libuci" not in commands and "interface/libuci" not in commands
    assert "-DNEX_PLATFORM_UCI" in commands

    pc = (b / "pkgconfig/libnvtrans.pc").read_text()
    assert "Libs.private: -luci" in pc and "libuci" not in pc
    assert not (b / "pkgconfig/libuci.pc").exists()
    manifest = (b / "cmake_install.cmake").read_text()
    assert "libuci" not in manifest


def test_tests_cannot_be_built_against_the_platform_library(tree):
    r = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(tree / "t"), "-DNEX_PLATFORM_UCI=ON",
                        "-DBUILD_TESTING=ON", f"-DNEX_UCI_INCLUDE_DIR={tree}/include",
                        f"-DNEX_UCI_LIBRARY={tree}/lib/libuci.so"],
                       capture_output=True, text=True, env=dict(os.environ, CC="cc", CXX="c++"))
    assert r.returncode != 0 and "BUILD_TESTING=OFF" in r.stderr
