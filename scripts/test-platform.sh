#!/bin/sh
# test-platform.sh: the firmware build (-DNEX_PLATFORM_UCI=ON) on the
# platform's own UCI store, as the router runs it.
#
# 1. Builds the platform's libuci, `uci` and libubox from the archives in
#    NEX_PLATFORM_SOURCES (default ../shared/platform beside the repository)
#    into PLATFORM_BUILD/platform-uci (scripts/platform-uci.sh).
# 2. Compares our `uci` command (NEX_BUILD, default build) with the platform's
#    on generated configurations and command sequences (tests/platform;
#    NEX_UCI_DIFF_CASES of them). `test-platform.sh diff` stops here.
# 3. Builds the project against them in PLATFORM_BUILD (default build-platform).
# 4. Runs the board tests that go through the store with that build and the
#    platform's `uci` in the board (NEX_UCI: its directory comes first on the
#    board's PATH).
# Without the archives it says so and succeeds.
set -e
cd "$(dirname "$0")/.."
sources=${NEX_PLATFORM_SOURCES:-../shared/platform}
build=${PLATFORM_BUILD:-build-platform}
ours=$(realpath "${NEX_BUILD:-build}")
jobs=${JOBS:-$(nproc)}
python=${PYTHON:-/usr/bin/python3}
if ! ls "$sources"/uci-*.tar.gz "$sources"/libubox-*.tar.gz >/dev/null 2>&1; then
  echo "test-platform: no platform sources (uci-*.tar.gz, libubox-*.tar.gz) in $sources: skipped"
  exit 0
fi
scripts/platform-uci.sh "$sources" "$build/platform-uci"
root=$(realpath "$build/platform-uci/root")

# The platform's command also reads /tmp/.uci and /var/run/uci whatever -P
# says: the comparison runs with empty private ones (a mount namespace of
# its own), so the host's are neither read nor written.
export NEX_BUILD="$ours" NEX_PLATFORM_UCI_CMD="$root/bin/uci" PYTHON="$python"
unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /tmp &&
  mount -t tmpfs tmpfs /var/run && exec "$PYTHON" -m pytest -q -p no:cacheprovider tests/platform'
[ "${1:-}" = diff ] && exit 0

cmake -S . -B "$build" -DNEX_PLATFORM_UCI=ON -DBUILD_TESTING=OFF \
  -DNEX_UCI_INCLUDE_DIR="$root/include" -DNEX_UCI_LIBRARY="$root/lib/libuci.so" >/dev/null
cmake --build "$build" -j "$jobs"

# The board tests of the pages, webapid, nvtool, sysctld and the network.
# shellcheck disable=SC2086
NEX_BUILD=$(realpath "$build") NEX_UCI=$root NEX_PLATFORM_UCI_CMD= \
  $python -m pytest -q -p no:cacheprovider -n "${TEST_JOBS:-$jobs}" ${PLATFORM_BOARD_TESTS:-\
  tests/board/product/test_nvtool.py tests/board/product/test_sysctld.py \
  tests/board/simulator/test_net.py tests/board/product/test_webapid.py \
  tests/board/product/test_pages_*.py}
