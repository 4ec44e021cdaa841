// brprobe: when the LAN DHCP server is off, give the LAN bridge an alias
// address and start a DHCP client on it, so the device also obtains an address
// from a DHCP server found on the LAN side. Runs once; always exits 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nexplatcommon.h"
#include "number.h"

namespace {

// An empty, unreadable or non-numeric value counts as "server off".
bool lan_dhcpd_on()
{
    return base::read_decimal(32, [](char *value, int size) {
               nvram_get_Platformlib("lanDhcpdEnabled", value, size);
           }) != 0;
}

}  // namespace

int main()
{
    std::puts("\r\33nd system\r");
    std::fflush(stdout);
    sleep(2);
    if (!lan_dhcpd_on()) {
        (void)std::system("ifconfig br-lan:1 192.168.77.77");
        // The client stays in the background after this program has ended.
        (void)std::system("udhcpc -i br-lan:1 -p /var/run/udhcpc-brtest.pid &");
    }
    std::puts("\33nd system exit");
    return 0;
}
