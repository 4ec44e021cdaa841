// The first-time setup wizard: operating mode, WAN connection and the 2.4 GHz
// access point in one request, committed together; the device then reboots.
//
// The write changes UCI mostly through uci commands, each value one quoted
// shell word, and checks every parameter before the first command runs.
#include <string>

#include "handlers.h"
#include "log.h"
#include "nexplatcommon.h"
#include "page.h"
#include "wan.h"

namespace webapid {
namespace {

constexpr int kOpen = kSecurityOpen, kMixed = kSecurityMixed;

struct WizardRequest {
    int code = 0;
    StaticWan addr;
    const char *user = nullptr, *passwd = nullptr;
    const char *ssid = nullptr, *key = nullptr;
    int security = kOpen;
};

// Fails on the first missing or invalid parameter, before anything is staged. The clone MAC is
// checked for every mode, so a malformed one refuses even an access-point write. Only the
// access-point code and the DHCP, static and PPPoE codes pass, and only static and PPPoE need
// further WAN fields.
bool read_request(const Request &req, WizardRequest &w)
{
    const char *wanmode = req.param("wanmode");
    if (!wanmode) return false;
    w.code = base::decimal_int(wanmode);
    const char *mac = nullptr;  // checked, never stored by the wizard
    if (!read_clone_mac(req, &mac)) return false;
    switch (w.code) {
        case kWanAccessPoint:
        case WAN_MODE_DHCP:
            break;
        case WAN_MODE_STATIC:
            if (!read_static_wan(req, w.addr)) return false;
            break;
        case WAN_MODE_PPPOE:
            if (!read_pppoe_account(req, &w.user, &w.passwd)) return false;
            break;
        default:
            return false;
    }
    w.ssid = req.param("ssid");
    if (!valid_ssid(w.ssid)) return false;
    // Security is required and must be one of the page's codes.
    if (!parse_code(req.param("security"), &w.security) || w.security > kMixed) return false;
    w.key = req.param("key");
    // An open network needs no key; any other code needs a valid WPA key.
    return w.security == kOpen || valid_wpa_key(w.key);
}

// Access-point operation: the WAN interface goes off, both Ethernet ports join the LAN bridge, and
// the LAN DHCP server and its router advertisement are turned off.
void write_access_point()
{
    run_uci_set("network.wan.disabled", "1");
    run_uci_set("system.@system[0].isconfig", "1");
    run_uci_set("system.@system[0].workmode", "ap");
    run_uci_set("dhcp.lan.ignore", "1");
    run_uci_delete("dhcp.lan.ra");
    run_uci_set("network.lan.ifname", "eth0 eth1");
    run_uci_set("dhcp.lan.enabled", "0");
    run_uci_set("wireless.radio0.htmode", "HT40");
    run_uci_set("wireless.@wifi-iface[1].disabled", "1");
}

// Router operation: WAN on, only eth0 in the LAN bridge, and the LAN DHCP server with router
// advertisement on. The MTU is 1460 for PPPoE and 1500 for the other modes, and each branch below
// writes it.
void write_router(const WizardRequest &w)
{
    run_uci_set("system.@system[0].workmode", "router");
    run_uci_set("network.wan.disabled", "0");
    run_uci_set("system.@system[0].isconfig", "1");
    run_uci_set("dhcp.lan.ignore", "0");
    run_uci_set("dhcp.lan.enabled", "1");
    run_uci_set("dhcp.lan.ra", "server");
    run_uci_set("network.lan.ifname", "eth0");  // the WAN port stays out of the bridge
    run_uci_set("wireless.@wifi-iface[1].disabled", "1");
    run_uci_set("wireless.radio0.htmode", "HT40");
    const char *mtu = w.code == WAN_MODE_PPPOE ? "1460" : "1500";
    // The mode goes to set_wan_mode as decimal text of the code.
    set_wan_mode(std::to_string(w.code).c_str());

    // Only the chosen mode's fields are written, and only static sets manual DNS. default can only
    // be DHCP, because read_request lets no other code through and the access-point code never
    // reaches here.
    switch (w.code) {
        case WAN_MODE_STATIC:
            run_uci_set("network.wan.ipaddr", w.addr.ip);
            run_uci_set("network.wan.netmask", w.addr.mask);
            run_uci_set("network.wan.gateway", w.addr.gw);
            run_uci_set("network.wan.mtu", mtu);
            run_uci_set("network.wan.dnsmanual", "1");
            log_error("pro_net_wzd_conf_handler", __LINE__, "DN1=%s,dns2=%s\n", w.addr.dns1,
                      w.addr.dns2);
            set_wan_dns(w.addr.dns1, w.addr.dns2);
            break;
        case WAN_MODE_PPPOE:
            run_uci_set("network.wan.username", w.user);
            uci_set_secret("network.wan.password", w.passwd);
            run_uci_set("network.wan.mtu", mtu);
            run_uci_set("network.wan.dnsmanual", "0");
            break;
        default:  // DHCP
            run_uci_set("network.wan.mtu", mtu);
            run_uci_set("network.wan.dnsmanual", "0");
            break;
    }
}

// The key is written only for a non-open code, so an open network leaves any stored key as it was.
void write_access_point_2g(const WizardRequest &w)
{
    run_uci_set("wireless.default_radio0.ssid", w.ssid);
    run_uci_set("wireless.default_radio0.encryption", kSecurityWords[w.security].encryption);
    if (w.security != kOpen) uci_set_secret("wireless.default_radio0.key", w.key);
}

// A WAN mode that reply_wan_settings does not serve ends the read with kResultBadParam, after
// workmode, is5g and wanmode were already added. The 5 GHz fields appear only when the device has
// a 5 GHz radio.
int read_wizard(json_object *reply)
{
    reply_int(reply, "workmode", getWorkModePlatformlib());
    const int is5g = hasWifi5gPlatformlib();
    reply_int(reply, "is5g", is5g);
    const int mode = getWanModePlatformlib();
    reply_int(reply, "wanmode", mode);
    if (!reply_wan_settings(reply, mode, true)) return kResultBadParam;
    reply_int(reply, "dns", nvram_number("wanDnsManual", 6));
    reply_clone(reply);
    reply_nvram(reply, "ssid", "SSID1", 64);
    const int security = security_code(nvram_value("EncrypType", 32));
    reply_int(reply, "security", security);
    if (security != kOpen) reply_nvram(reply, "key", "WPAPSK1", 64);
    if (is5g) {
        reply_nvram(reply, "ssid5g", "SSID15G", 64);
        // 5 GHz security is reported as two values: "none" reads 0, and any other word reads 1
        // with its key.
        if (nvram_value("EncrypType5G", 32) == "none") {
            reply_int(reply, "security5g", 0);
        } else {
            reply_int(reply, "security5g", 1);
            reply_nvram(reply, "key5g", "WPAPSK15G", 64);
        }
    }
    return kResultOk;
}

}  // namespace

int wzd_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_wizard(reply);
    WizardRequest w;
    if (!read_request(req, w)) return kResultBadParam;
    if (w.code == kWanAccessPoint)
        write_access_point();
    else
        write_router(w);
    // Runs for both modes, after the mode's settings and before the access point is written.
    disable_wifi_uplinks();
    write_access_point_2g(w);
    set_value("devisconfig", "1");
    // A failed commit returns its code before any reboot is reported or requested.
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld reboots the device into the new setup
    send_action(base::SystemAction::kReboot);
    return kResultOk;
}

}  // namespace webapid
