"""The init scripts of the board's network, DHCP-server and firewall services.

    python3 -m simboard.services network|dnsmasq|firewall start|stop|restart|reload

/etc/init.d/NAME records its action line and runs this; init runs boot() with the
daemons, so a boot applies the configuration the same way.
"""
import sys

from . import dhcpserver, firewall, netconf

SERVICES = {
    "network": (netconf.apply, netconf.stop),
    "dnsmasq": (dhcpserver.start, dhcpserver.stop),
    "firewall": (firewall.apply, firewall.stop),
}
STARTS = ("start", "restart", "reload", "boot")


def boot():
    netconf.apply(reload_dhcp=False)
    firewall.apply()
    dhcpserver.start()


def main(argv):
    if len(argv) < 2 or argv[0] not in SERVICES:
        print("usage: simboard.services network|dnsmasq|firewall VERB", file=sys.stderr)
        return 2
    start, stop = SERVICES[argv[0]]
    if argv[1] in STARTS:
        start()
    elif argv[1] == "stop":
        stop()
    return 0  # enable, disable, ...: nothing to do on this board


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
