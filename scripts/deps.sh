#!/bin/sh
# Install the Debian packages the build, the simulated board and the tests need,
# but only those that are missing. `deps.sh fuzz` also installs what the
# libFuzzer build needs (`make fuzz`): clang, its fuzzer and sanitizer runtimes
# and llvm-symbolizer for readable reports.
set -e
PKGS="build-essential cmake pkg-config libjson-c-dev zlib1g-dev libcrypt-dev libgtest-dev libgmock-dev
libbenchmark-dev python3 python3-pytest python3-pytest-xdist iproute2 iptables bridge-utils
net-tools busybox dnsmasq-base psmisc util-linux procps faketime tzdata wrk nginx-light
lighttpd lighttpd-modules-lua lighttpd-mod-deflate curl strace hyperfine time clang-format"
# The browser for the web interface's tests: without it those tests are skipped,
# so a failed install does not stop the build.
BROWSER_PKGS="chromium chromium-driver python3-selenium"

missing_of() {
  m=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || m="$m $p"
  done
  echo "$m"
}
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
updated=""
update_once() {
  [ -n "$updated" ] || $SUDO apt-get update -q
  updated=1
}

if [ "${1:-}" = fuzz ]; then
  missing=$(missing_of clang llvm)
  if [ -n "$missing" ]; then
    update_once
    echo "installing:$missing"
    $SUDO apt-get install -y -q --no-install-recommends $missing
  fi
  # The runtimes come in the package named after clang's major version.
  rt="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  missing=$(missing_of $rt)
  if [ -n "$missing" ]; then
    update_once
    echo "installing:$missing"
    $SUDO apt-get install -y -q --no-install-recommends $missing
  fi
fi

missing=$(missing_of $PKGS)
missing_browser=$(missing_of $BROWSER_PKGS)
# Node for the browser audits (axe-core in the interface's tests, Lighthouse in
# `make audit`): Debian's, unless the machine has one already.
command -v npm >/dev/null 2>&1 || missing_browser="$missing_browser nodejs npm"
if [ -n "$missing$missing_browser" ]; then
  update_once
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    $SUDO apt-get install -y -q --no-install-recommends $missing
  fi
  if [ -n "$missing_browser" ]; then
    echo "installing:$missing_browser"
    $SUDO apt-get install -y -q --no-install-recommends $missing_browser ||
      echo "deps.sh: could not install$missing_browser; the browser tests will be skipped" >&2
  fi
fi
# The audits' npm packages, as the committed lock file pins them (again when it changed).
audit=$(cd "$(dirname "$0")/../tests/ui-audit" && pwd)
if command -v npm >/dev/null 2>&1 &&
   ! cmp -s "$audit/package-lock.json" "$audit/node_modules/.installed-lock"; then
  (cd "$audit" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.installed-lock) ||
    echo "deps.sh: could not install the audits' npm packages; the audit tests will be skipped" >&2
fi
