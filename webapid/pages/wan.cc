// The WAN page: router or access-point operation and the WAN connection
// (static, DHCP or PPPoE) with its DNS choice, MAC cloning and MTU.
//
// A write checks every parameter before it stages anything: staged changes are
// shared by all pages, and any later commit would otherwise apply half a change.
#include "wan.h"

#include <string>

#include "input_check.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

// The cloned address has no nvram name: it lives where the network
// configuration applies it to the WAN port.
constexpr const char *kCloneMacPath = "network.wan.macaddr";

// PPPoE accounts up to 64 characters, read back through 65-byte buffers.
constexpr size_t kPppoeMax = 64;
constexpr int kPppoeBuffer = kPppoeMax + 1;

// "dns1" and "dns2": the stored WAN DNS pair, "" for an address not stored.
void reply_dns_pair(json_object *reply)
{
    char dns1[32] = "", dns2[32] = "";
    getWandnsPlatformlib(dns1, dns2);  // leaves both "" when nothing is stored
    reply_str(reply, "dns1", dns1);
    reply_str(reply, "dns2", dns2);
}

struct WanRequest {
    int code = 0;
    const char *mac = nullptr;  // cloning on when set
    StaticWan addr;
    const char *user = nullptr, *passwd = nullptr;
    const char *mtu = nullptr;
    bool manual_dns = false;
};

// Reads and checks every parameter of a write; false for any missing or invalid one.
bool read_request(const Request &req, WanRequest &w)
{
    const char *wanmode = req.param("wanmode");
    if (!wanmode) return false;
    w.code = base::decimal_int(wanmode);
    if (!read_clone_mac(req, &w.mac)) return false;
    if (w.code == kWanAccessPoint) return true;
    if (w.code != WAN_MODE_STATIC && w.code != WAN_MODE_DHCP && w.code != WAN_MODE_PPPOE)
        return false;

    w.mtu = req.param("mtu");
    if (!w.mtu) w.mtu = w.code == WAN_MODE_PPPOE ? "1480" : "1500";
    if (check_mtu(w.mtu) != 0) return false;

    if (w.code == WAN_MODE_STATIC) {
        w.manual_dns = true;  // a static WAN always names its DNS servers
        return read_static_wan(req, w.addr);
    }
    const char *dns = req.param("dns");
    w.manual_dns = dns && base::decimal_int(dns) != 0;
    if (w.manual_dns && !read_dns_pair(req, &w.addr.dns1, &w.addr.dns2)) return false;
    return w.code != WAN_MODE_PPPOE || read_pppoe_account(req, &w.user, &w.passwd);
}

// Access-point operation: both ports in the LAN bridge, no WAN, no DHCP server
// (the upstream router serves the LAN). The WAN settings stay for a way back.
void write_access_point()
{
    set_value("workMode", "ap");
    set_value("wanDisabled", "1");
    set_value("ucidhcpignore", "1");
    set_value("lanDhcpdEnabled", "0");
    run_uci_delete("dhcp.lan.ra");
    set_value("lanIfname", "eth0 eth1");
    disable_wifi_uplinks();
}

void write_dns_choice(const WanRequest &w)
{
    if (w.manual_dns) {
        set_value("wanDnsManual", "1");
        set_wan_dns(w.addr.dns1, w.addr.dns2);  // keeps the pair when dns1 is empty
    } else {
        set_value("wanDnsManual", "0");
    }
}

// mac nullptr: cloning off, the address removed.
void write_clone_mac(const char *mac)
{
    if (mac) {
        set_value("wanMacCloneEnabled", "1");
        run_uci_set(kCloneMacPath, mac);
    } else {
        set_value("wanMacCloneEnabled", "0");
        run_uci_delete(kCloneMacPath);
    }
}

// Router operation: the LAN port alone in the bridge, the WAN port routed.
void write_router(const WanRequest &w)
{
    set_value("workMode", "router");
    set_value("wanDisabled", "0");
    set_value("ucidhcpignore", "0");
    set_value("lanDhcpdEnabled", "1");
    set_value("ucidhcplanra", "server");
    set_value("lanIfname", "eth0");
    disable_wifi_uplinks();

    const std::string code = std::to_string(w.code);
    switch (w.code) {
        case WAN_MODE_DHCP:
            write_dns_choice(w);
            set_wan_mode(code.c_str());
            set_value("wanMTU", w.mtu);
            break;
        case WAN_MODE_PPPOE:
            write_dns_choice(w);
            set_wan_mode(code.c_str());
            set_value("wanPppoeUserName", w.user);
            set_value("wanPppoeUserNameTrue", w.user);
            set_value("wanPppoePassword", w.passwd);
            set_value("wanMTU", w.mtu);
            set_value("wanPppoeMTU", w.mtu);
            break;
        default:  // static
            set_wan_mode(code.c_str());
            set_value("wanIpAddr", w.addr.ip);
            set_value("wanNetMask", w.addr.mask);
            set_value("wanGateWay", w.addr.gw);
            set_wan_dns(w.addr.dns1, w.addr.dns2);
            set_value("wanMTU", w.mtu);
            set_value("wanDnsManual", "1");
            break;
    }
    write_clone_mac(w.mac);
}

int read_wan(json_object *reply)
{
    reply_int(reply, "workmode", getWorkModePlatformlib());
    const int mode = getWanModePlatformlib();
    reply_int(reply, "wanmode", mode);
    if (!reply_wan_settings(reply, mode, false)) return kResultBadParam;
    if (nvram_value("wanDnsManual", 6)[0] == '1') {
        reply_int(reply, "dns", 1);
        reply_dns_pair(reply);
    } else {
        reply_int(reply, "dns", 0);
    }
    reply_clone(reply);
    reply_nvram(reply, "mtu", "wanMTU", 8);
    reply_str(reply, "hwwanmac", interface_mac(getWanIfPhyNamePlatformlib(), "").c_str());
    reply_int(reply, "cellularEn", nvram_number("dial3gdisabled", 8) == 0 ? 1 : 0);
    reply_int(reply, "wanDis", nvram_number("wanDisabled", 8));
    return kResultOk;
}

}  // namespace

bool read_clone_mac(const Request &req, const char **mac)
{
    *mac = nullptr;
    const char *clone = req.param("clone");
    if (!clone || base::decimal_int(clone) == 0) return true;
    *mac = req.param("mac");
    return check_mac(*mac) == 0;
}

bool read_dns_pair(const Request &req, const char **dns1, const char **dns2)
{
    *dns1 = req.param("dns1");
    *dns2 = req.param("dns2");
    for (const char *dns : {*dns1, *dns2})
        if (!dns || (*dns && check_ipv4(dns) != 0)) return false;
    return true;
}

bool read_static_wan(const Request &req, StaticWan &s)
{
    s.ip = req.param("ip");
    s.gw = req.param("gw");
    s.mask = req.param("mask");
    if (check_own_subnet(s.ip, s.mask) != 0 || check_gateway(s.ip, s.mask, s.gw) != 0) return false;
    // A WAN subnet over the LAN would take the administrator's own addresses.
    const std::string lan_ip = nvram_value("lanIpAddr", 32),
                      lan_mask = nvram_value("lanNetMask", 32);
    return !subnets_overlap(s.ip, s.mask, lan_ip.c_str(), lan_mask.c_str()) &&
           read_dns_pair(req, &s.dns1, &s.dns2);
}

bool read_pppoe_account(const Request &req, const char **user, const char **passwd)
{
    *user = req.param("user");
    *passwd = req.param("passwd");
    return length_within(*user, 1, kPppoeMax) && length_within(*passwd, 1, kPppoeMax);
}

void disable_wifi_uplinks()
{
    set_value("DisabledSta", "1");
    set_value("ApcliMode", "disabled");
    set_value("ApcliMode5G", "disabled");
}

bool reply_wan_settings(json_object *reply, int mode, bool static_dns)
{
    if (mode == WAN_MODE_STATIC) {
        reply_nvram(reply, "ip", "wanIpAddr", 32);
        reply_nvram(reply, "mask", "wanNetMask", 32);
        reply_nvram(reply, "gw", "wanGateWay", 32);
        if (static_dns) reply_dns_pair(reply);
    } else if (mode == WAN_MODE_PPPOE) {
        reply_nvram(reply, "user", "wanPppoeUserName", kPppoeBuffer);
        reply_nvram(reply, "passwd", "wanPppoePassword", kPppoeBuffer);
    } else if (mode != WAN_MODE_DHCP) {
        return false;
    }
    return true;
}

void reply_clone(json_object *reply)
{
    if (nvram_value("wanMacCloneEnabled", 8)[0] == '1') {
        reply_int(reply, "clone", 1);
        reply_str(reply, "mac", run_uci_get(kCloneMacPath, 32).c_str());
    } else {
        reply_int(reply, "clone", 0);
    }
}

int wan_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_wan(reply);
    WanRequest w;
    if (!read_request(req, w)) return kResultBadParam;
    if (w.code == kWanAccessPoint)
        write_access_point();
    else
        write_router(w);
    if (int r = commit_config()) return r;
    // sysctld restarts the network and the DHCP server
    send_action(base::SystemAction::kWanChange);
    return kResultOk;
}

}  // namespace webapid
