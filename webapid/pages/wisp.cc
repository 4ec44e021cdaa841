// The WISP page: the site survey of nearby access points and the Wi-Fi client
// uplink (2.4 GHz through the "mywisp1" client, 5 GHz through "mytt2") with the
// device's own access point and WISP operation.
#include <stdio.h>

#include <memory>
#include <string>

#include "handlers.h"
#include "input_check.h"
#include "log.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"
#include "scan_list.h"
#include "stream.h"

namespace webapid {
namespace {

constexpr const char *kClient2g = "mywisp1", *kClient5g = "mytt2";
constexpr int kModeBuffer = 32, kSsidBuffer = 128;
constexpr int kFirst5gChannel = 15;
// A WPA passphrase: 8 to 63 characters (it reads back through 64-byte buffers).
constexpr size_t kKeyMin = 8, kKeyMax = 63;

// The whole output of one scan; false when the scan cannot be started.
bool run_scan(std::string &out)
{
    base::UniquePipe pipe = base::open_pipe("iwinfo wlan0 scan");
    if (!pipe) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    return true;
}

json_object *entry_object(const ScanEntry &e)
{
    json_object *o = json_object_new_object();
    reply_int(o, "channel", base::decimal_int(e.channel.c_str()));
    reply_int(o, "dbm", signal_dbm(e));
    reply_str(o, "ssid", e.ssid.c_str());
    reply_str(o, "extch", "LOW");
    reply_str(o, "security", e.security.c_str());
    reply_str(o, "mode", "bgn");
    reply_str(o, "bssid", e.bssid.c_str());
    reply_int(o, "wps", 0);
    return o;
}

// The word of a scan's security text before its '/': "WPA2PSK/AES" -> "WPA2PSK".
std::string auth_word(const char *security)
{
    std::string word(security);
    return word.substr(0, word.find('/'));
}

struct WispRequest {
    const char *ssid = nullptr, *channel = nullptr, *key = nullptr, *own_ssid = nullptr;
    bool band5g = false;
    bool bridge = false;              // 2.4 GHz: the uplink bridged into the LAN
    const char *encryption = "none";  // UCI encryption word of the uplink
};

// Reads and checks every parameter of a write; false for any missing or
// invalid one, so nothing is staged.
bool read_request(const Request &req, WispRequest &w)
{
    w.channel = req.param("channel");
    int channel = 0;
    if (!parse_code(w.channel, &channel) || !length_within(w.channel, 1, 7)) return false;
    w.band5g = channel >= kFirst5gChannel;
    if (!(w.band5g ? channel_5g(channel) : channel_2g(channel))) return false;
    w.ssid = req.param("ssid");
    if (!length_within(w.ssid, 1, kSsidBuffer - 1)) return false;
    // The device's own access point: the uplink's name, or its own.
    const char *romanen = req.param("romanen");
    w.own_ssid = romanen && base::decimal_int(romanen) != 0 ? w.ssid : req.param("extap2g");
    if (!valid_ssid(w.own_ssid)) return false;

    if (w.band5g) {
        const char *enc = req.param("enc");
        if (!enc) return false;
        const std::string word = auth_word(enc);
        w.encryption = word == "NONE" ? "none" : word == "WPAPSK" ? "psk" : "psk2";
    } else {
        const char *bridge = req.param("enablebridge");
        const char *security = req.param("security");
        if (!bridge || !security) return false;
        w.bridge = base::decimal_int(bridge) == 1;
        const std::string word = auth_word(security);
        w.encryption = word == "OPEN" || word == "NONE" ? "none"
                       : word == "WPA2PSK"              ? "psk2"
                                                        : "psk";
    }
    if (std::string(w.encryption) == "none") return true;
    w.key = req.param("key");
    return length_within(w.key, kKeyMin, kKeyMax);
}

// 2.4 GHz uplink: the client interface of radio0, with the device's own access
// point taking the uplink's security and key.
void write_uplink_2g(const WispRequest &w)
{
    run_uci_set("network.wan.disabled", "1");
    run_uci_set("wireless.@wifi-iface[1].disabled", "0");
    run_uci_set("system.@system[0].isconfig", "1");
    if (w.bridge) {
        // The upstream network serves the LAN: no DHCP server of our own.
        run_uci_set("dhcp.lan.ignore", "1");
        run_uci_delete("dhcp.lan.ra");
        run_uci_set("dhcp.lan.enabled", "0");
        run_uci_set("wireless.default_wisp_radio0.network", "lan");
        run_uci_set("wireless.default_wisp_radio0.wds", "1");
    } else {
        run_uci_set("dhcp.lan.ignore", "0");
        run_uci_set("dhcp.lan.enabled", "1");
        run_uci_set("dhcp.lan.ra", "server");
        run_uci_set("wireless.default_wisp_radio0.network", "wwan");
        run_uci_set("wireless.default_wisp_radio0.wds", "0");
    }
    run_uci_set("wireless.radio0.htmode", "HT40");
    run_uci_set("wireless.radio0.channel", w.channel);
    run_uci_set("wireless.default_wisp_radio0.ssid", w.ssid);
    run_uci_set("wireless.default_wisp_radio0.encryption", w.encryption);
    if (w.key) uci_set_secret("wireless.default_wisp_radio0.key", w.key);
    run_uci_set("wireless.default_radio0.encryption", w.encryption);
    if (w.key) uci_set_secret("wireless.default_radio0.key", w.key);
    // One Wi-Fi uplink at a time.
    set_value("ApcliMode", "sta");
    set_value("ApcliMode5G", "disabled");
    set_value("wispifname", kClient2g);
}

void write_uplink_5g(const WispRequest &w)
{
    set_value("wanDisabled", "1");
    set_value("ApcliMode5G", "sta");
    set_value("ApcliMode", "disabled");
    set_value("DisabledSta", "1");  // the 2.4 GHz client goes off
    set_value("wispifname", kClient5g);
    set_value("wispprotocol", "dhcp");
    set_value("ApcliSSID15G", w.ssid);
    set_value("Channel5G", w.channel);
    set_value("ApcliEncrypType5G", w.encryption);
    if (w.key) set_value("ApcliWPAPSK15G", w.key);
}

int read_wisp(json_object *reply)
{
    const std::string mode2g = nvram_value("ApcliMode", kModeBuffer);
    const std::string mode5g = nvram_value("ApcliMode5G", kModeBuffer);
    const bool on2g = mode2g != "disabled", on5g = mode5g != "disabled";
    reply_int(reply, "enable", on2g || on5g ? 1 : 0);
    const char *client = on2g ? kClient2g : on5g ? kClient5g : nullptr;
    if (client)
        reply_nvram(reply, "ssid", on2g ? "ApcliSSID1" : "ApcliSSID15G", kSsidBuffer);
    else
        reply_str(reply, "ssid", "");
    int status = 0;
    if (client) {
        char ip[16];
        status = getIfIpComlib(client, ip) == 1 ? 1 : getWifiStaPhyStatusPlatformlib(client);
    }
    reply_int(reply, "status", status);
    reply_str(reply, "2gmode", mode2g.c_str());
    reply_str(reply, "5gmode", mode5g.c_str());
    return kResultOk;
}

}  // namespace

int ap_list(Request &req, json_object *reply)
{
    if (req.function() != 0) return kResultRefused;
    std::vector<ScanEntry> list;
    std::string output;
    if (!run_scan(output)) return kResultRefused;
    merge_scan(list, parse_scan(output), true);
    log_error("pro_net_ap_list_handler", __LINE__, "TTTTT=%d\r\n\n", static_cast<int>(list.size()));
    // Access points missed by the first scan often answer a later one.
    for (int i = 0; i < 2; ++i) {
        output.clear();
        if (run_scan(output)) merge_scan(list, parse_scan(output), false);
    }
    sort_by_signal(list);

    reply_int(reply, "count", static_cast<int>(list.size()));
    json_object *array = json_object_new_array();
    for (const ScanEntry &e : list)
        json_object_array_add(array, entry_object(e));
    reply_add(reply, "apclientlist", array);
    return kResultOk;
}

int wisp_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_wisp(reply);
    WispRequest w;
    if (!read_request(req, w)) return kResultBadParam;
    if (w.band5g)
        write_uplink_5g(w);
    else
        write_uplink_2g(w);
    run_uci_set("wireless.default_radio0.ssid", w.own_ssid);
    run_uci_set("system.@system[0].isconfig", "1");
    run_uci_set("system.@system[0].workmode", "wisp");
    run_uci_set("network.wwan", "interface");
    run_uci_set("network.wwan.proto", "dhcp");
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld restarts the network, the DHCP server and the sibling programs
    send_action(base::SystemAction::kWirelessChange);
    return kResultOk;
}

}  // namespace webapid
