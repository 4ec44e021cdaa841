#!/bin/sh
# platform-uci.sh SOURCES DIR: builds the platform's UCI library and `uci`
# command, and the utility library they use (libubox), from the published
# source archives in SOURCES (uci-*.tar.gz, libubox-*.tar.gz) into DIR:
# DIR/src (unpacked sources), DIR/build-* (their CMake trees) and DIR/root
# (installed: bin/uci, lib/libuci.so, lib/libubox.so, include/). Without Lua
# bindings and examples; json-c comes from Debian. Does nothing when DIR/root
# is newer than both archives.
set -e
sources=$1
dir=$2
[ -n "$sources" ] && [ -n "$dir" ] || { echo "usage: $0 SOURCES DIR" >&2; exit 2; }
uci_tar=$(ls "$sources"/uci-*.tar.gz | head -n 1)
ubox_tar=$(ls "$sources"/libubox-*.tar.gz | head -n 1)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
root=$dir/root
stamp=$root/.built
if [ -f "$stamp" ] && [ "$stamp" -nt "$uci_tar" ] && [ "$stamp" -nt "$ubox_tar" ]; then
  exit 0
fi
rm -rf "$dir/src" "$dir/build-libubox" "$dir/build-uci" "$root"
mkdir -p "$dir/src"
tar -xzf "$ubox_tar" -C "$dir/src"
tar -xzf "$uci_tar" -C "$dir/src"
# Installed programs and libraries find their libraries beside them.
common="-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$root -DCMAKE_PREFIX_PATH=$root
  -DCMAKE_INSTALL_RPATH=\$ORIGIN/../lib -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_LUA=OFF"
# shellcheck disable=SC2086
cmake --no-warn-unused-cli -S "$dir/src/libubox" -B "$dir/build-libubox" $common -DBUILD_EXAMPLES=OFF >/dev/null
cmake --build "$dir/build-libubox" -j "$(nproc)" >/dev/null
cmake --install "$dir/build-libubox" >/dev/null
# shellcheck disable=SC2086
cmake --no-warn-unused-cli -S "$dir/src/uci" -B "$dir/build-uci" $common >/dev/null
cmake --build "$dir/build-uci" -j "$(nproc)" >/dev/null
cmake --install "$dir/build-uci" >/dev/null
touch "$stamp"
