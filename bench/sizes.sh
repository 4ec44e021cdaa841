#!/bin/sh
# bench/sizes.sh [HOST_BUILD [MIPS_BUILD]]   (also: make sizes)
#
# Stripped size in bytes of every file the firmware ships from this project,
# on this host's build and on the big-endian MIPS build (`make mips`), one line
# each, then the runtime libraries they need beyond the platform's own (C
# library, json-c, zlib, libcrypt, libuci): the C++ runtime and libgcc_s when a
# file loads them. The last line is the total of all rows.
#
#   deliverable        host    mips
#   libnvtrans.so      123456  234567
#   ...
#   total              456789  567890
#
# A file missing from a build shows "-" (and counts 0). Copies are stripped
# (the builds keep their debug information); sizes are the files' sizes after
# stripping, as they would go into a firmware image.
set -eu
cd "$(dirname "$0")/.."
HOST_BUILD=${1:-build}
MIPS_BUILD=${2:-build-mips}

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

# runtime FILE...: the libraries the files need that are neither ours nor the
# platform's, one soname a line
runtime() {
  for f in "$@"; do
    [ -f "$f" ] && readelf -dW "$f" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
  done | grep -Ev "$PLATFORM" | grep -Ev "$OURS" | sort -u
}

# where_is SONAME BUILD: the file the build's programs load for SONAME
where_is() {
  case $2 in
    "$MIPS_BUILD") for d in /usr/mips-linux-gnu/lib "$2/../build-mips-sysroot/root/usr/lib"; do
        [ -e "$d/$1" ] && { readlink -f "$d/$1"; return; }
      done ;;
    *) /sbin/ldconfig -p | awk -v n="$1" '$1 == n { print $NF; exit }' | xargs -r readlink -f ;;
  esac
}

files() {  # BUILD BIN_DIR: the shipped files of one build
  for f in $LIBRARIES; do echo "$1/lib/$f"; done
  for f in $PROGRAMS; do echo "$1/$2/$f"; done
}

printf '%-26s %9s %9s\n' deliverable host mips
host_total=0 mips_total=0
add() { [ "$2" = - ] || eval "$1=\$((\$$1 + $2))"; }
for f in $LIBRARIES $PROGRAMS; do
  case $f in
    lib*) host=$HOST_BUILD/lib/$f mips=$MIPS_BUILD/lib/$f ;;
    *) host=$HOST_BUILD/bin/$f mips=$MIPS_BUILD/target-bin/$f ;;
  esac
  h=$(stripped_size strip "$host") m=$(stripped_size mips-linux-gnu-strip "$mips")
  add host_total "$h"; add mips_total "$m"
  printf '%-26s %9s %9s\n' "$f" "$h" "$m"
done
host_rt=$(runtime $(files "$HOST_BUILD" bin))
mips_rt=$(runtime $(files "$MIPS_BUILD" target-bin))
for so in $(printf '%s\n%s\n' "$host_rt" "$mips_rt" | sort -u); do
  h=- m=-
  if echo "$host_rt" | grep -qx "$so"; then h=$(stripped_size strip "$(where_is "$so" "$HOST_BUILD")"); fi
  if echo "$mips_rt" | grep -qx "$so"; then m=$(stripped_size mips-linux-gnu-strip "$(where_is "$so" "$MIPS_BUILD")"); fi
  add host_total "$h"; add mips_total "$m"
  printf '%-26s %9s %9s\n' "runtime:$so" "$h" "$m"
done
printf '%-26s %9s %9s\n' total "$host_total" "$mips_total"
