/*
 * Reports whether an uplink is up and, if so, its address, netmask, gateway, uptime and DNS pair.
 * read_link gathers these into fixed buffers, querying the interface, ubus and the resolver file.
 * reply_live_link turns the result into reply members.
 */
#include "live_link.h"

#include <string>

#include "handlers.h"
#include "nexcommon.h"
#include "nexplatcommon.h"

namespace webapid {
namespace {

struct LinkInfo {
    char ip[16] = "", mask[16] = "";
    char gateway[512] = "";  // a value of the status output: up to a line
    char uptime[64] = "";    // "H hour, M min, S sec"
    char dns1[16] = "", dns2[16] = "";
};

bool read_link(const char *device, const char *network, LinkInfo &l)
{
    // These three are the only conditions that mark the link down. Later failures just leave their
    // fields empty.
    if (!device || getIfLiveComlib(device) != 1 || getIfIpComlib(device, l.ip) != 1) return false;
    if (getIfMaskComlib(device, l.mask) != 1) l.mask[0] = '\0';
    // The same ubus status command is queried once for nexthop and once for uptime.
    const std::string status = std::string("ubus call network.interface.") + network + " status";
    if (getValueFromUbusComlib(status.c_str(), "nexthop", l.gateway) != 1) l.gateway[0] = '\0';
    char seconds[512] = "";
    if (getValueFromUbusComlib(status.c_str(), "uptime", seconds) == 1)
        getFormatTimeStrBySecComlib(seconds, l.uptime);
    getDnsByFilePlatformlib("/var/resolv.conf.auto", network, l.dns1, l.dns2);
    return true;
}

}  // namespace

void reply_live_link(json_object *reply, const char *device, const char *network)
{
    LinkInfo l;
    const bool up = read_link(device, network, l);
    // Resetting l makes every text empty on a down link, whatever read_link wrote before failing.
    if (!up) l = LinkInfo{};
    reply_int(reply, "status", up ? 1 : 0);
    reply_str(reply, "myip", l.ip);
    reply_str(reply, "mynetmask", l.mask);
    reply_str(reply, "mygateway", l.gateway);
    reply_str(reply, "mydns1", l.dns1);
    reply_str(reply, "mydns2", l.dns2);
    reply_str(reply, "connecttime", l.uptime);
}

}  // namespace webapid
