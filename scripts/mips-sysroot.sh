#!/bin/sh
# scripts/mips-sysroot.sh DIR
#
# Prepares everything the big-endian MIPS (mips-linux-gnu) build needs that the
# cross toolchain does not bring: json-c, zlib and libcrypt (libxcrypt) built
# from Debian's source packages with Debian's cross compiler, and GoogleTest
# from Debian's googletest source for the unit tests, and libfaketime for the
# board tests that speed up programs' sleeps. They are installed into
# DIR/root (usr/include, usr/lib); DIR/root/lib points at the cross C library,
# so DIR/root is also the prefix qemu-mips loads programs from. Sources are
# unpacked under DIR/src. A finished sysroot is marked by DIR/root/.complete
# (holding the layout's version) and not built again.
#
# Installs the Debian packages it needs (cross compiler, qemu-user-static,
# autotools for libxcrypt) and enables Debian's source repositories when
# `apt-get source` has none.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
DIR=$(cd "$1" && pwd)
ROOT=$DIR/root
SRC=$DIR/src
HOST=mips-linux-gnu
HERE=$(cd "$(dirname "$0")/.." && pwd)
TOOLCHAIN=$HERE/cmake/mips-linux-gnu.cmake
JOBS=${JOBS:-$(nproc)}
SOURCES="json-c zlib libxcrypt faketime"
LAYOUT=2  # raise when the sysroot gains something, so older ones are rebuilt

[ "$(cat "$ROOT/.complete" 2>/dev/null)" = "$LAYOUT" ] && exit 0

SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

# --- host packages -------------------------------------------------------------
PKGS="g++-$HOST qemu-user-static dpkg-dev cmake make pkg-config autoconf automake libtool
file googletest"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
fi

# --- Debian source repositories ------------------------------------------------
# `apt-get source` needs deb-src entries; they mirror the binary ones.
if ! apt-get source --print-uris json-c >/dev/null 2>&1; then
  echo "enabling Debian source repositories"
  list=/etc/apt/sources.list.d/nex-deb-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$list.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$list.list" >/dev/null
  fi
  $SUDO apt-get update -q
fi

# --- sources -------------------------------------------------------------------
mkdir -p "$SRC"
srcdir() {  # the unpacked tree of source package $1
  find "$SRC" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1
}
# The newest version first; a mirror that serves no sources of an update (the
# security suite) leaves the release's own version.
CODENAME=$(. /etc/os-release && echo "$VERSION_CODENAME")
for s in $SOURCES; do
  if [ -z "$(srcdir "$s")" ]; then
    (cd "$SRC" && { apt-get source -q "$s" || apt-get source -q "$s/$CODENAME"; })
  fi
done

# --- build ---------------------------------------------------------------------
rm -rf "$ROOT"
mkdir -p "$ROOT/usr/lib"
ln -s "/usr/$HOST/lib" "$ROOT/lib"  # ld.so.1, libc, libstdc++ for qemu -L
export NEX_MIPS_SYSROOT="$ROOT"

cmake_project() {  # cmake_project SRC BUILD [ARG...]: cross-build and install into ROOT
  s=$1 b=$2; shift 2
  cmake -S "$s" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib "$@" >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  DESTDIR="$ROOT" cmake --install "$b" >/dev/null
}

echo "json-c: $(srcdir json-c)"
cmake_project "$(srcdir json-c)" "$DIR/obj/json-c" -DBUILD_STATIC_LIBS=OFF \
  -DBUILD_TESTING=OFF -DDISABLE_WERROR=ON -DENABLE_THREADING=OFF

echo "zlib: $(srcdir zlib)"
rm -rf "$DIR/obj/zlib"
cp -a "$(srcdir zlib)" "$DIR/obj/zlib"
(cd "$DIR/obj/zlib" && CHOST=$HOST CFLAGS="-O2" ./configure --prefix=/usr --libdir=/usr/lib \
  --shared >/dev/null && make -j "$JOBS" >/dev/null && make install DESTDIR="$ROOT" >/dev/null)

echo "libxcrypt: $(srcdir libxcrypt)"
rm -rf "$DIR/obj/libxcrypt"
cp -a "$(srcdir libxcrypt)" "$DIR/obj/libxcrypt"
(cd "$DIR/obj/libxcrypt" && { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
  ./configure --host=$HOST --prefix=/usr --libdir=/usr/lib --disable-static \
    --enable-hashes=strong,glibc --enable-obsolete-api=no --disable-werror >/dev/null &&
  make -j "$JOBS" >/dev/null && make install DESTDIR="$ROOT" >/dev/null)

echo "googletest: /usr/src/googletest"
cmake_project /usr/src/googletest "$DIR/obj/googletest" -DBUILD_SHARED_LIBS=OFF

# faketime(1) preloads "/usr/$LIB/faketime/libfaketime.so.1"; the MIPS loader
# expands $LIB to lib/mips-linux-gnu and qemu finds the path in the sysroot,
# so a program run under faketime through the emulator gets the MIPS build.
echo "libfaketime: $(srcdir faketime)"
rm -rf "$DIR/obj/faketime"
cp -a "$(srcdir faketime)" "$DIR/obj/faketime"
make -C "$DIR/obj/faketime/src" CC=$HOST-gcc PREFIX=/usr LIBDIRNAME=/lib/faketime \
  libfaketime.so.1 >/dev/null
install -D -m 0644 "$DIR/obj/faketime/src/libfaketime.so.1" \
  "$ROOT/usr/lib/$HOST/faketime/libfaketime.so.1"

# Only headers and libraries: anything else under ROOT would shadow the
# board's own files for programs run by qemu -L ROOT.
rm -rf "$ROOT/usr/share" "$ROOT/usr/bin" "$ROOT/usr/etc" "$ROOT/etc"
find "$ROOT/usr/lib" \( -name "*.la" -o -name libz.a \) -delete

for lib in libjson-c.so libz.so libcrypt.so; do
  file -L "$ROOT/usr/lib/$lib" | grep -q "MSB.*MIPS" || { echo "$lib: not a big-endian MIPS library" >&2; exit 1; }
done
echo "$LAYOUT" >"$ROOT/.complete"
echo "MIPS sysroot ready: $ROOT"
