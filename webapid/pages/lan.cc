// The LAN page: the router's LAN address and netmask, the DHCP server switch
// and its pool (start and size, counted from the subnet's network address, so
// the pool moves with the LAN).
#include "dhcp_rules.h"
#include "handlers.h"
#include "input_check.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

// The pool as the DHCP server hands it out for the stored LAN address, start
// and limit: after a move of the LAN it is the new subnet's. " " (as a
// missing value reads) when the server has no pool to hand out.
void reply_pool(json_object *reply)
{
    const std::optional<dhcp::Subnet> lan = dhcp::subnet_of(nvram_value("lanIpAddr", 32).c_str(),
                                                            nvram_value("lanNetMask", 32).c_str());
    const std::optional<dhcp::Pool> pool =
        lan ? dhcp::served_pool(*lan, nvram_value("dhcpStart", 8).c_str(),
                                nvram_value("dhcpLimit", 8).c_str())
            : std::nullopt;
    reply_str(reply, "sip", pool ? address_text(pool->first).c_str() : " ");
    reply_str(reply, "eip", pool ? address_text(pool->last).c_str() : " ");
}

int read_lan(json_object *reply)
{
    reply_nvram(reply, "ip", "lanIpAddr", 32);
    reply_nvram(reply, "mask", "lanNetMask", 32);
    if (nvram_number("lanDhcpdEnabled", 8) != 0) {
        reply_int(reply, "server", 1);
        reply_pool(reply);
        reply_nvram(reply, "dhcpdmask", "lanDhcpdMask", 32);
        reply_nvram(reply, "dhcpdgw", "lanDhcpdGateway", 32);
        reply_nvram(reply, "dhcpddns1", "lanDhcpdPriDns", 32);
        reply_nvram(reply, "dhcpddns2", "lanDhcpdSecDns", 32);
        reply_nvram(reply, "dhcpStart", "dhcpStart", 8);
        reply_nvram(reply, "dhcpLimit", "dhcpLimit", 8);
    } else {
        reply_int(reply, "server", 0);
    }
    reply_str(reply, "hwlanmac", interface_mac(getLanIfNamePlatformlib(), "").c_str());
    return kResultOk;
}

}  // namespace

int lan_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_lan(reply);
    const char *ip = req.param("ip");
    const char *mask = req.param("mask");
    const char *server = req.param("server");
    // An address or mask that would leave the LAN unreachable is refused, and so
    // is a LAN subnet over the configured static WAN subnet.
    if (!ip || !server || check_own_subnet(ip, mask) != 0) return kResultBadParam;
    if (getWanModePlatformlib() == WAN_MODE_STATIC &&
        subnets_overlap(ip, mask, nvram_value("wanIpAddr", 32).c_str(),
                        nvram_value("wanNetMask", 32).c_str()))
        return kResultBadParam;
    // A pool given (start, size or both; one alone keeps the stored other) must
    // lie inside the new subnet, clear of its ends and of the router's address.
    const char *start = req.param("dhcpStart");
    const char *limit = req.param("dhcpLimit");
    const std::string pool_start = start ? start : nvram_value("dhcpStart", 8);
    const std::string pool_limit = limit ? limit : nvram_value("dhcpLimit", 8);
    const dhcp::Subnet lan = *dhcp::subnet_of(ip, mask);
    if ((start || limit) && !dhcp::pool_fits(lan, pool_start.c_str(), pool_limit.c_str()))
        return kResultBadParam;

    set_value("lanIpAddr", ip);
    set_value("WEBRMLocalip", ip);  // remote management follows the LAN address
    set_value("lanNetMask", mask);
    if (base::decimal_int(server) != 0) {
        set_value("lanDhcpdEnabled", "1");
        set_value("ucidhcplanra", "server");
        set_value("ucidhcpignore", "0");
    } else {
        set_value("lanDhcpdEnabled", "0");
        set_value("ucidhcpignore", "1");
        run_uci_delete("dhcp.lan.ra");
    }
    if (start) set_value("dhcpStart", start);
    if (limit) set_value("dhcpLimit", limit);
    // The pool's addresses are stored beside start and limit: they follow the
    // new subnet, so nothing reads a pool of the old one.
    if (const auto pool = dhcp::served_pool(lan, pool_start.c_str(), pool_limit.c_str())) {
        set_value("lanDhcpdStart", address_text(pool->first).c_str());
        set_value("lanDhcpdEnd", address_text(pool->last).c_str());
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld restarts the network and the DHCP server
    send_action(base::SystemAction::kLanChange);
    return kResultOk;
}

}  // namespace webapid
