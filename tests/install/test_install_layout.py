"""`cmake --install` (what `make install DESTDIR=...` runs) lays out the firmware's
files: programs, libraries named by their sonames, headers, pkg-config files
and procd init scripts, with the modes a firmware image needs.

Run by CTest with NEX_BUILD (the build tree), NEX_CC and NEX_LDFLAGS (the
build's C compiler and link flags, to link against what was installed).
The staging directory lies in the build tree.
"""
import os
import re
import shlex
import gzip
import shutil
import stat
import subprocess
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("NEX_BUILD", REPO / "build"))
UI = REPO / "ui"
FRONT_CONF = REPO / "sim/rootfs/etc/lighttpd"

PROGRAMS = ["webapid", "sysctld", "nvtool", "wpsextend", "resetwatch", "brprobe", "macwriter"]
DAEMONS = ["sysctld", "webapid", "resetwatch"]
# pkg-config name -> (library file = soname, header, a function the header declares)
LIBRARIES = {
    "libnvtrans": ("libnvtrans.so", "nvtrans.h", "nvram_get_form_uci"),
    "libqvnexnvram": ("libqvnexnvram.so", "nvram.h", "nvram_bufget"),
    "libqvnexflashapi": ("libqvnexflashapi.so.0.1", "qvnexflashapi.h", "qvnex_flash_read"),
    "libnexcommon": ("libnexcommon.so", "nexcommon.h", "doSystemCmdComlib"),
    "libnexPlatCommon": ("libnexPlatCommon.so", "nexplatcommon.h", "nvram_get_Platformlib"),
    "libuci": ("libuci.so", "uci.h", "uci_alloc_context"),
}
EXTRA_HEADERS = ["nvram_crc32.h"]
DEV_LINKS = {"libqvnexflashapi.so": "libqvnexflashapi.so.0.1"}


@pytest.fixture(scope="module")
def root():
    dest = BUILD / "install-test"
    shutil.rmtree(dest, ignore_errors=True)
    r = subprocess.run(["cmake", "--install", str(BUILD)], env=dict(os.environ, DESTDIR=str(dest)),
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
    yield dest
    shutil.rmtree(dest, ignore_errors=True)


def dynamic(path):
    """(SONAME, [NEEDED], [RPATH/RUNPATH entries]) of an ELF file."""
    out = subprocess.run(["readelf", "-dW", str(path)], capture_output=True, text=True,
                         check=True).stdout
    soname, needed, paths = None, [], []
    for line in out.splitlines():
        if "[" not in line:
            continue
        value = line[line.index("[") + 1:line.rindex("]")]
        if "(SONAME)" in line:
            soname = value
        elif "(NEEDED)" in line:
            needed.append(value)
        elif "(RPATH)" in line or "(RUNPATH)" in line:
            paths += value.split(":")
    return soname, needed, paths


def test_exactly_the_firmware_files_with_their_modes(root):
    expected = {f"usr/sbin/{p}": 0o755 for p in PROGRAMS}
    expected.update({f"etc/init.d/{d}": 0o755 for d in DAEMONS})
    expected["etc/init.d/rollback"] = 0o755
    for pc, (lib, header, _) in LIBRARIES.items():
        expected[f"usr/lib/{lib}"] = 0o755
        expected[f"usr/include/{header}"] = 0o644
        expected[f"usr/lib/pkgconfig/{pc}.pc"] = 0o644
    expected.update({f"usr/include/{h}": 0o644 for h in EXTRA_HEADERS})
    expected.update({f"usr/lib/{link}": "link" for link in DEV_LINKS})
    # The interface compressed, its upload script as it is; the front server's files.
    for f in UI.rglob("*"):
        rel = str(f.relative_to(UI))
        if f.is_file() and rel != "README.md":
            expected[f"webs/{rel}" if rel.startswith("cgi-bin/") else f"webs/{rel}.gz"] = (
                0o755 if rel.startswith("cgi-bin/") else 0o644)
    expected.update({f"etc/lighttpd/{f.name}": 0o644 for f in FRONT_CONF.iterdir()})

    found = {}
    for path in root.rglob("*"):
        rel = str(path.relative_to(root))
        if path.is_symlink():
            found[rel] = "link"
        elif path.is_file():
            found[rel] = stat.S_IMODE(path.stat().st_mode)
    assert found == expected


def test_libraries_carry_their_sonames_and_everything_links_by_them(root):
    lib = root / "usr/lib"
    for name, target in DEV_LINKS.items():
        assert os.readlink(lib / name) == target
    ours = {f for f, _, _ in LIBRARIES.values()}
    stems = {f.split(".so")[0] for f in ours}
    for f in ours:
        soname, _, _ = dynamic(lib / f)
        assert soname == f
    for path in [root / "usr/sbin" / p for p in PROGRAMS] + [lib / f for f in ours]:
        _, needed, paths = dynamic(path)
        for n in needed:
            if n.split(".so")[0] in stems:
                assert n in ours and (lib / n).exists(), f"{path.name} needs {n}"
        # The image finds libraries in /usr/lib; no path of the build host stays.
        assert paths == [], f"{path.name} keeps run path {paths}"


def init_script_params(script):
    """What the procd init script asks procd for: start_service run with procd's
    helpers stubbed to print their arguments."""
    stubs = ("procd_open_instance() { :; }\n"
             "procd_close_instance() { :; }\n"
             'procd_set_param() { echo "$@"; }\n')
    out = subprocess.run(["sh", "-c", f'{stubs}. "$1"\necho START $START\nstart_service', "sh",
                          str(script)], capture_output=True, text=True, check=True).stdout
    return {line.split()[0]: line.split()[1:] for line in out.splitlines()}


def test_init_scripts_start_the_daemons_under_procd_and_restart_them(root):
    starts = {}
    for daemon in DAEMONS:
        script = root / "etc/init.d" / daemon
        assert subprocess.run(["sh", "-n", str(script)]).returncode == 0
        assert script.read_text().startswith("#!/bin/sh /etc/rc.common\n")
        params = init_script_params(script)
        command = params["command"]
        assert command[0] == f"/usr/sbin/{daemon}"
        assert os.access(root / command[0].lstrip("/"), os.X_OK)
        # respawn THRESHOLD TIMEOUT RETRY; a retry count of 0 never gives up
        assert params["respawn"][2:] == ["0"]
        starts[daemon] = int(params["START"][0])
    # webapid detaches unless given two arguments, and procd only watches
    # a process that stays in the foreground.
    assert len(init_script_params(root / "etc/init.d/webapid")["command"]) >= 3
    # sysctld creates the queue webapid sends to.
    assert starts["sysctld"] < starts["webapid"]
    # A change awaiting confirmation is undone before the network (START=20) comes up.
    rollback = root / "etc/init.d/rollback"
    assert subprocess.run(["sh", "-n", str(rollback)]).returncode == 0
    assert int(re.search(r"^START=(\d+)$", rollback.read_text(), re.M).group(1)) < 20
    assert "/usr/sbin/sysctld --boot" in rollback.read_text()


def test_headers_and_pkg_config_files_build_a_program_against_each_library(root):
    cc = shlex.split(os.environ.get("NEX_CC", "cc"))
    ldflags = shlex.split(os.environ.get("NEX_LDFLAGS", ""))
    env = dict(os.environ, PKG_CONFIG_SYSROOT_DIR=str(root),
               PKG_CONFIG_LIBDIR=str(root / "usr/lib/pkgconfig"))
    env.pop("PKG_CONFIG_PATH", None)
    work = root.parent / "install-test-programs"
    work.mkdir(exist_ok=True)
    try:
        for pc, (_, header, function) in LIBRARIES.items():
            flags = subprocess.run(["pkg-config", "--cflags", "--libs", pc], env=env,
                                   capture_output=True, text=True, check=True).stdout.split()
            src = work / f"{pc}.c"
            src.write_text(f"#include <{header}>\nint main(void) {{ return &{function} == 0; }}\n")
            r = subprocess.run([*cc, "-Werror", str(src), "-o", str(work / pc), *flags,
                                f"-Wl,-rpath-link,{root}/usr/lib", *ldflags],
                               capture_output=True, text=True)
            assert r.returncode == 0, f"{pc}: {r.stderr}"
    finally:
        shutil.rmtree(work, ignore_errors=True)


# What the OpenWrt build system provides to the recipe, reduced to what the
# recipe uses: BuildPackage records each package's DEPENDS, and the target
# "ship" runs every package's install section into PKGROOT/<package>.
FAKE_PACKAGE_MK = r"""
INSTALL_DIR:=install -d -m0755
INSTALL_BIN:=install -m0755
INSTALL_DATA:=install -m0644
CP:=cp -fpR
define newline


endef
define BuildPackage
PACKAGES += $(1)
$(Package/$(1))
DEPENDS_$(1) := $$(DEPENDS)
DEPENDS :=
endef
ship:
	$(foreach p,$(PACKAGES),$(call Package/$(p)/install,$(PKGROOT)/$(p))$(newline))
	@$(foreach p,$(PACKAGES),echo "$(p): $(DEPENDS_$(p))";)
"""

# soname -> the OpenWrt package that provides it
PLATFORM_LIBS = {"libjson-c.so.5": "libjson-c", "libz.so.1": "zlib", "libuci.so": "libuci"}
# The C library (musl has crypt in it); the C++ runtime, which the recipe's
# build links into each file (NEX_STATIC_CXX_RUNTIME) where this build loads it;
# the sanitizer runtimes of a sanitizer build.
SYSTEM_PREFIXES = ("libc.so", "libm.so", "libgcc_s.so", "libstdc++.so", "ld-", "ld.so",
                   "libcrypt.so", "libpthread.so", "libdl.so", "librt.so", "libasan.so",
                   "libubsan.so")


def test_package_recipe_ships_every_runtime_file_once_with_its_dependencies(root):
    top = root.parent / "install-test-openwrt"
    shutil.rmtree(top, ignore_errors=True)
    (top / "include").mkdir(parents=True)
    (top / "rules.mk").write_text("")
    (top / "include/package.mk").write_text(FAKE_PACKAGE_MK)
    (top / "include/cmake.mk").write_text("")
    recipe = Path(__file__).resolve().parents[2] / "package" / "Makefile"
    try:
        r = subprocess.run(["make", "-s", "-f", str(recipe), f"TOPDIR={top}",
                            f"INCLUDE_DIR={top}/include", f"PKG_INSTALL_DIR={root}",
                            f"PKGROOT={top}/pkg", "ship"],
                           capture_output=True, text=True)
        assert r.returncode == 0, r.stdout + r.stderr
        depends = {}
        for line in r.stdout.splitlines():
            name, _, deps = line.partition(":")
            depends[name] = {d.lstrip("+") for d in deps.split()}

        shipped = {}
        for pkg in depends:
            for path in (top / "pkg" / pkg).rglob("*"):
                if path.is_file() or path.is_symlink():
                    rel = str(path.relative_to(top / "pkg" / pkg))
                    assert rel not in shipped, f"{rel} in {pkg} and {shipped.get(rel)}"
                    shipped[rel] = pkg
        runtime = {str(p.relative_to(root)) for p in root.rglob("*")
                   if (p.is_file() or p.is_symlink())
                   and not str(p.relative_to(root)).startswith(("usr/include", "usr/lib/pkgconfig"))
                   and p.name not in DEV_LINKS and p.name != "libuci.so"}
        assert set(shipped) == runtime

        # Every library a packaged program or library needs comes from a
        # package it depends on, directly or through another.
        provider = {Path(rel).name: pkg for rel, pkg in shipped.items() if rel.startswith("usr/lib/")}
        provider.update(PLATFORM_LIBS)

        def closure(pkg):
            seen, todo = set(), [pkg]
            while todo:
                for d in depends.get(todo.pop(), ()):
                    if d not in seen:
                        seen.add(d)
                        todo.append(d)
            return seen

        # The recipe's build carries the C++ runtime inside the files.
        assert not any("libstdcpp" in d or "libgcc" in d for d in depends.values())
        recipe_text = recipe.read_text()
        assert "-DNEX_STATIC_CXX_RUNTIME=ON" in recipe_text and "-DNEX_SMALL=ON" in recipe_text

        # The interface needs the front server and the modules its configuration loads.
        assert {"webapid", "lighttpd", "lighttpd-mod-proxy", "lighttpd-mod-magnet",
                "lighttpd-mod-cgi"} <= depends["webui"]
        assert {shipped[rel] for rel in shipped if rel.startswith(("webs/", "etc/lighttpd/"))} \
            == {"webui"}

        for rel, pkg in shipped.items():
            if not rel.startswith("usr/"):
                continue
            for n in dynamic(top / "pkg" / pkg / rel)[1]:
                if n.startswith(SYSTEM_PREFIXES):
                    continue
                assert n in provider, f"{rel} needs {n}, which no package provides"
                assert provider[n] == pkg or provider[n] in closure(pkg), \
                    f"{pkg} ships {rel}, which needs {n} from {provider[n]}"
    finally:
        shutil.rmtree(top, ignore_errors=True)


def test_interface_is_compressed_and_front_server_configuration_copied(root):
    for f in UI.rglob("*"):
        rel = str(f.relative_to(UI))
        if not f.is_file() or rel == "README.md":
            continue
        if rel.startswith("cgi-bin/"):
            assert (root / "webs" / rel).read_bytes() == f.read_bytes(), rel
        else:
            assert gzip.decompress((root / "webs" / f"{rel}.gz").read_bytes()) == f.read_bytes(), rel
    for f in FRONT_CONF.iterdir():
        assert (root / "etc/lighttpd" / f.name).read_bytes() == f.read_bytes(), f.name
