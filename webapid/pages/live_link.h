// The live state of a dial-out uplink (VPN tunnel, cellular modem) as the
// pages report it.
#pragma once

#include <json-c/json.h>

namespace webapid {

// Adds "status" and then "myip", "mynetmask", "mygateway", "mydns1", "mydns2"
// and "connecttime". The link is up (status 1) only when device exists and has
// an IPv4 address; then the address and netmask come from the device, gateway
// ("nexthop") and uptime from the network daemon's status of the UCI interface
// network, the DNS pair from network's block of "/var/resolv.conf.auto". A
// link that is down, or device nullptr (not configured), gives status 0 and
// empty texts, as does any value that cannot be read.
void reply_live_link(json_object *reply, const char *device, const char *network);

}  // namespace webapid
