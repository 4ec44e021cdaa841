#!/bin/sh
# bench/sizes.sh [HOST_BUILD [MIPS_BUILD [FIRMWARE_BUILD]]]   (also: make sizes)
#
# Stripped size in bytes of every file the firmware ships from this project,
# one line each, then the runtime libraries they load beyond the platform's
# own (C library, json-c, zlib, libcrypt, libuci): the C++ runtime and
# libgcc_s when a file loads them. The last line is the total of all rows.
# Columns: this host's build, the big-endian MIPS build (`make mips`: the
# shared C++ runtime, as the tests run it) and the MIPS build as the firmware
# recipe makes it (`make mips-firmware`: the runtime linked into each file).
#
#   deliverable        host    mips  firmware
#   libnvtrans.so      123456   96408   154804
#   ...
#   total              456789  567890   678901
#
# A file missing from a build shows "-" (and counts 0). Copies are stripped
# (the builds keep their debug information); sizes are the files' sizes after
# stripping, as they would go into a firmware image.
set -eu
cd "$(dirname "$0")/.."
HOST_BUILD=${1:-build}
MIPS_BUILD=${2:-build-mips}
FIRMWARE_BUILD=${3:-build-mips-firmware}

LIBRARIES="libnvtrans.so libqvnexnvram.so libqvnexflashapi.so.0.1 libnexcommon.so libnexPlatCommon.so"
PROGRAMS="nvtool webapid sysctld wpsextend resetwatch brprobe macwriter"
# What the platform has anyway (and the loader): not counted.
PLATFORM='^(libc\.so|libm\.so|libpthread\.so|libdl\.so|librt\.so|ld\.so|ld-linux|ld-musl|libjson-c\.so|libz\.so|libcrypt\.so|libuci\.so)'
OURS='^(libnvtrans|libqvnexnvram|libqvnexflashapi|libnexcommon|libnexPlatCommon)\.so'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# stripped_size STRIP FILE: bytes of FILE without symbols and debug information
stripped_size() {
  if [ -f "$2" ]; then
    "$1" --strip-all -o "$tmp/stripped" "$2" && wc -c <"$tmp/stripped" | tr -d ' '
  else
    echo -
  fi
}

# file_in BUILD NAME: where a build keeps a shipped file (a cross build keeps
# its programs in target-bin)
file_in() {
  case $2 in
    lib*) echo "$1/lib/$2" ;;
    *) if [ -d "$1/target-bin" ]; then echo "$1/target-bin/$2"; else echo "$1/bin/$2"; fi ;;
  esac
}

# runtime BUILD: the libraries its shipped files need that are neither ours
# nor the platform's, one soname a line
runtime() {
  for f in $LIBRARIES $PROGRAMS; do
    p=$(file_in "$1" "$f")
    [ ! -f "$p" ] || readelf -dW "$p" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
  done | grep -Ev "$PLATFORM" | grep -Ev "$OURS" | sort -u || true
}

# where_is SONAME CROSS: the file the build's programs load for SONAME
where_is() {
  if [ "$2" = yes ]; then
    for d in /usr/mips-linux-gnu/lib build-mips-sysroot/root/usr/lib; do
      if [ -e "$d/$1" ]; then readlink -f "$d/$1"; return; fi
    done
  else
    /sbin/ldconfig -p | awk -v n="$1" '$1 == n { print $NF; exit }' | xargs -r readlink -f
  fi
}

# column BUILD STRIP CROSS: "NAME SIZE" per row, the total last
column() {
  total=0
  for f in $LIBRARIES $PROGRAMS; do
    s=$(stripped_size "$2" "$(file_in "$1" "$f")")
    echo "$f $s"
    [ "$s" = - ] || total=$((total + s))
  done
  for so in $(runtime "$1"); do
    s=$(stripped_size "$2" "$(where_is "$so" "$3")")
    echo "runtime:$so $s"
    [ "$s" = - ] || total=$((total + s))
  done
  echo "total $total"
}

column "$HOST_BUILD" strip no >"$tmp/host"
column "$MIPS_BUILD" mips-linux-gnu-strip yes >"$tmp/mips"
column "$FIRMWARE_BUILD" mips-linux-gnu-strip yes >"$tmp/firmware"
value() { awk -v n="$1" '$1 == n { v = $2 } END { print (v == "" ? "-" : v) }' "$2"; }
printf '%-26s %9s %9s %9s\n' deliverable host mips firmware
# Every row of any column: files first, runtime rows next, the total last.
cat "$tmp/host" "$tmp/mips" "$tmp/firmware" | awk '$1 != "total" && !seen[$1]++ { print $1 }' >"$tmp/rows"
echo total >>"$tmp/rows"
while read -r name; do
  printf '%-26s %9s %9s %9s\n' "$name" "$(value "$name" "$tmp/host")" \
    "$(value "$name" "$tmp/mips")" "$(value "$name" "$tmp/firmware")"
done <"$tmp/rows"
