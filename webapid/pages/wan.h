// What the setup wizard shares with the WAN page: the rules of the WAN
// parameters and the way both report DNS and MAC cloning.
#pragma once

#include "handlers.h"

namespace webapid {

inline constexpr int kWanAccessPoint = 9;  // wanmode code of access-point operation

struct StaticWan {
    const char *ip = nullptr, *gw = nullptr, *mask = nullptr;
    const char *dns1 = nullptr, *dns2 = nullptr;
};

// `clone` non-zero asks for cloning: *mac is then the checked `mac`, else
// nullptr. False when cloning is asked for without a valid MAC.
bool read_clone_mac(const Request &req, const char **mac);
// `ip`, `gw` and `mask` present and safe for the WAN port (the gateway inside
// the subnet, the subnet clear of the stored LAN subnet); `dns1` and `dns2` as
// read_dns_pair.
bool read_static_wan(const Request &req, StaticWan &s);
// `dns1` and `dns2` both present; each empty or an IPv4 address.
bool read_dns_pair(const Request &req, const char **dns1, const char **dns2);
// `user` and `passwd` present, 1 to 64 characters each.
bool read_pppoe_account(const Request &req, const char **user, const char **passwd);

// One uplink at a time: a switch to router or access-point operation turns
// both Wi-Fi client uplinks off.
void disable_wifi_uplinks();

// The settings of WAN connection type mode: "ip", "mask", "gw" (then "dns1" and
// "dns2" when static_dns) for static, "user" and "passwd" for PPPoE, nothing
// for DHCP. False, with nothing added, for a type the pages do not serve.
bool reply_wan_settings(json_object *reply, int mode, bool static_dns);
// "clone" 1 followed by "mac" when cloning is on, else "clone" 0.
void reply_clone(json_object *reply);

}  // namespace webapid
