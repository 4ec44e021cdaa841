// The system-action messages the web daemon sends and the master control
// daemon carries out: the message type on the queue (a 32-bit number).
#pragma once
#include <cstdint>

namespace base {

enum class SystemAction : int32_t {
    kWanChange = 103,  // network and DHCP server restart, LAN bridge probe
    kLanChange = 200,  // network, DHCP server and firewall restart
    kReboot = 300,
    kFactoryReset = 301,
    kFirmwareUpgrade = 302,         // from /tmp/tmpFW
    kFirmwareUpgradeFactory = 303,  // from /tmp/tmpFW, with the factory configuration
    kWirelessChange = 401,          // network restart, sibling programs, LAN bridge probe
    kWireless24Change = 402,        // wifi
    kDdnsV4Change = 800,
    kDdnsV6Change = 801,
    kTimeZoneChange = 802,  // the message text is the TZ string
    kPortForwardChange = 803,
    kDmzChange = 804,
    kRemoteManagementChange = 805,
    kPortFilterChange = 806,
    kIpFilterChange = 807,
    kMacFilterChange = 808,
    kUrlFilterChange = 809,
    kVpnClientChange = 810,  // network, DHCP server and firewall restart
    kCellularChange = 811,   // wanguard, then as kVpnClientChange
    kDhcpChange = 812,       // DHCP server restart (reservations)
};

}  // namespace base
