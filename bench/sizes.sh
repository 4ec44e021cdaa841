#!/bin/sh
# bench/sizes.sh [HOST_BUILD [MIPS_BUILD]]
#
# Stripped size in bytes of every deliverable, on this host's build and on the
# big-endian MIPS build (`make mips`), one line each:
#
#   deliverable        host    mips
#   libnvtrans.so      123456  234567
#
# A deliverable missing from a build shows "-". Copies are stripped (the builds
# keep their debug information); sizes are the files' sizes after stripping,
# as they would go into a firmware image.
set -eu
cd "$(dirname "$0")/.."
HOST_BUILD=${1:-build}
MIPS_BUILD=${2:-build-mips}

LIBRARIES="libnvtrans.so libqvnexnvram.so libqvnexflashapi.so.0.1 libnexcommon.so libnexPlatCommon.so"
PROGRAMS="nvtool webapid sysctld wpsextend resetwatch brprobe macwriter"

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

printf '%-26s %9s %9s\n' deliverable host mips
for f in $LIBRARIES $PROGRAMS; do
  case $f in
    lib*) host=$HOST_BUILD/lib/$f mips=$MIPS_BUILD/lib/$f ;;
    *) host=$HOST_BUILD/bin/$f mips=$MIPS_BUILD/target-bin/$f ;;
  esac
  printf '%-26s %9s %9s\n' "$f" "$(stripped_size strip "$host")" \
    "$(stripped_size mips-linux-gnu-strip "$mips")"
done
