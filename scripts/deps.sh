#!/bin/sh
# Install the Debian packages the build, the simulated board and the tests need,
# but only those that are missing.
set -e
PKGS="build-essential cmake pkg-config libjson-c-dev zlib1g-dev libcrypt-dev libgtest-dev libgmock-dev
libbenchmark-dev python3 python3-pytest python3-pytest-xdist iproute2 iptables bridge-utils
net-tools busybox dnsmasq-base psmisc util-linux procps faketime tzdata wrk nginx-light"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
