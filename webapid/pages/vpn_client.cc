// The VPN client page: the router dials out as a PPTP or L2TP client through
// the UCI interface "cvpncli", which sits in the WAN firewall zone while the
// client is on. The page reports the tunnel's address data while it is up.
#include <algorithm>
#include <string>
#include <vector>

#include "handlers.h"
#include "live_link.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

constexpr const char *kNetwork = "cvpncli";
constexpr int kNone = 0, kPptp = 1, kL2tp = 2;
constexpr const char *kProtocols[] = {"none", "pptp", "l2tp"};

// Read buffers of the stored settings; a longer value could not be shown.
constexpr int kTypeBuffer = 8, kServerBuffer = 32, kAccountBuffer = 64;

int type_code(const std::string &protocol)
{
    if (protocol == kProtocols[kPptp]) return kPptp;
    if (protocol == kProtocols[kL2tp]) return kL2tp;
    return kNone;
}

int read_vpn(json_object *reply)
{
    const int type = type_code(nvram_value("cvpnclientType", kTypeBuffer));
    reply_int(reply, "type", type);
    reply_nvram(reply, "serverip", "cvpnclientServer", kServerBuffer);
    reply_nvram(reply, "username", "cvpnclientUserName", kAccountBuffer);
    reply_nvram(reply, "password", "cvpnclientPassword", kAccountBuffer);
    // The tunnel device is named after its protocol: "pptp-cvpncli", "l2tp-cvpncli".
    const std::string device = std::string(kProtocols[type]) + "-" + kNetwork;
    reply_live_link(reply, type == kNone ? nullptr : device.c_str(), kNetwork);
    return kResultOk;
}

// The WAN zone's networks with the tunnel's network added or removed; every
// other network of the zone (the cellular or Wi-Fi uplink's) stays.
std::string wan_zone_with_tunnel(bool on)
{
    const std::string words = nvram_value("wanZonevalue", 512);
    constexpr const char *kSpace = " \t\n\v\f\r";
    std::string zone;
    for (std::size_t start = words.find_first_not_of(kSpace); start != std::string::npos;) {
        std::size_t end = std::min(words.find_first_of(kSpace, start), words.size());
        std::string word = words.substr(start, end - start);
        if (word != kNetwork) zone += word + " ";
        start = words.find_first_not_of(kSpace, end);
    }
    if (on) zone += kNetwork;
    if (!zone.empty() && zone.back() == ' ') zone.pop_back();
    return zone;
}

}  // namespace

int cvpnclient_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_vpn(reply);
    const char *type_text = req.param("type");
    if (!type_text) return kResultBadParam;
    const int type = base::decimal_int(type_text);
    // A type the page does not define would read back as "none".
    if (type < kNone || type > kL2tp) return kResultBadParam;
    const char *server = req.param("serverip");
    const char *user = req.param("username");
    const char *password = req.param("password");
    if (type != kNone && (!length_within(server, 0, kServerBuffer - 1) ||
                          !length_within(user, 0, kAccountBuffer - 1) ||
                          !length_within(password, 0, kAccountBuffer - 1)))
        return kResultBadParam;

    // Switching the client off keeps the server and the account.
    set_value("cvpnclientType", kProtocols[type]);
    if (type != kNone) {
        set_value("cvpnclientServer", server);
        set_value("cvpnclientUserName", user);
        set_value("cvpnclientPassword", password);
    }
    set_value("wanZonevalue", wan_zone_with_tunnel(type != kNone).c_str());
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld restarts the network, the DHCP server and the firewall
    send_action(base::SystemAction::kVpnClientChange);
    return kResultOk;
}

}  // namespace webapid
