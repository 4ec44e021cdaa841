// The LAN page: the router's LAN address and netmask and the DHCP server
// switch; the DHCP pool is shown, never changed here.
#include "handlers.h"
#include "input_check.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

int read_lan(json_object *reply)
{
    reply_nvram(reply, "ip", "lanIpAddr", 32);
    reply_nvram(reply, "mask", "lanNetMask", 32);
    if (nvram_number("lanDhcpdEnabled", 8) != 0) {
        reply_int(reply, "server", 1);
        reply_nvram(reply, "sip", "lanDhcpdStart", 32);
        reply_nvram(reply, "eip", "lanDhcpdEnd", 32);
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
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld restarts the network and the DHCP server
    send_action(base::SystemAction::kLanChange);
    return kResultOk;
}

}  // namespace webapid
