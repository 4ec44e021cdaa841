// The wireless pages: the 2.4 GHz and 5 GHz access points, the 2.4 GHz
// transmit power level and the guest network.
//
// Every write checks all its parameters before the first value is staged. A
// value is accepted only when its read branch can show it again: an SSID of 1
// to 31 characters, a key of 8 to 31, only the security codes the page defines
// (an unknown code must not open the network), and for the radio's own fields
// (channel, hidden flag, bandwidth, transmit power, mode) only the values the
// page and the radio define, so nothing else reaches the radio's configuration.
#include <cstring>
#include <string>

#include "handlers.h"
#include "input_check.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

constexpr const char *kNoMac = "00:00:00:00:00:00";

constexpr int kOpen = kSecurityOpen, kMixed = kSecurityMixed;

// The names one access point keeps its security in.
struct SecurityNames {
    const char *auth, *encryption, *key_id, *key;
};
constexpr SecurityNames k24Security = {"AuthMode", "EncrypType", "DefaultKeyID", "WPAPSK1"};
constexpr SecurityNames k5Security = {"AuthMode5G", "EncrypType5G", "DefaultKeyID5G", "WPAPSK15G"};
constexpr SecurityNames kGuestSecurity = {"AuthModeGuest", "EncrypTypeGuest", "DefaultKeyIDGuest",
                                          "WPAPSK1Guest"};

// The 2.4 GHz radio's modes, as the page offers them.
bool band_mode(const char *band)
{
    for (const char *mode : {"11b", "11g", "11ng"})
        if (band && std::strcmp(band, mode) == 0) return true;
    return false;
}

// The 5 GHz transmit power the page offers, in dBm.
constexpr int kTxPowerMin = 1, kTxPowerMax = 30;

// The key a WPA code needs (8 to 31 characters); open needs none.
bool valid_key(int security, const char *key)
{
    return security == kOpen || valid_wpa_key(key);
}

void write_security(const SecurityNames &names, int security, const char *key)
{
    set_value(names.auth, kSecurityWords[security].auth);
    set_value(names.encryption, kSecurityWords[security].encryption);
    if (security == kOpen) return;
    set_value(names.key_id, "1");
    set_value(names.key, key);
}

// Commit, then tell the user interface the radio restarts and sysctld what changed.
int finish(json_object *reply, base::SystemAction action)
{
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(action);
    return kResultOk;
}

struct ApRequest {
    const char *ssid, *channel, *hssid, *bw, *band, *txpower, *key;
    int security;
};

int read_ap(json_object *reply)
{
    reply_int(reply, "index", 0);
    reply_int(reply, "enable", nvram_number("DisabledAp", 8) == 1 ? 0 : 1);
    reply_nvram(reply, "ssid", "SSID1", 64);
    reply_int(reply, "channel", nvram_number("Channel", 8));
    reply_int(reply, "hssid", nvram_number("HideSSID", 8));
    int bw = 0;
    if (nvram_value("HT_BW", 8).find("HT40") != std::string::npos)
        bw = nvram_number("ForceNoscan", 16) == 1 ? 1 : 2;
    reply_int(reply, "bw", bw);
    reply_int(reply, "txpower", nvram_number("TxPower", 8));
    reply_int(reply, "maxsta", nvram_number("WifiMaxSta", 8));
    const int security = security_code(nvram_value("EncrypType", 32));
    reply_int(reply, "security", security);
    if (security != kOpen) reply_nvram(reply, "key", "WPAPSK1", 64);
    reply_nvram(reply, "mode", "BandMode", 16);
    reply_str(reply, "bssid", interface_mac(getWlanIfNamePlatformlib(), kNoMac).c_str());
    return kResultOk;
}

bool read_ap_request(const Request &req, ApRequest &r)
{
    r.ssid = req.param("ssid");
    r.channel = req.param("channel");
    r.hssid = req.param("hssid");
    r.bw = req.param("bw");
    r.band = req.param("band");
    r.key = req.param("key");
    int channel = 0;
    if (!valid_ssid(r.ssid) || !parse_code(r.channel, &channel) || !channel_2g(channel) ||
        !decimal_within(r.hssid, 0, 1) || !decimal_within(r.bw, 0, 2) || !band_mode(r.band))
        return false;
    if (!parse_code(req.param("encrypt"), &r.security) || r.security > kMixed) return false;
    return valid_key(r.security, r.key);
}

void write_ap(const ApRequest &r)
{
    set_value("SSID1", r.ssid);
    set_value("Channel", r.channel);
    set_value("HideSSID", r.hssid);
    // 2: 40 MHz with the neighbour scan, 1: 40 MHz forced, else 20 MHz.
    const int bw = base::decimal_int(r.bw);
    set_value("HT_BW", bw == 1 || bw == 2 ? "HT40" : "HT20");
    set_value("ForceNoscan", bw == 1 ? "1" : "0");
    set_value("BandMode", r.band);
    write_security(k24Security, r.security, r.key);
}

int read_ap5g(json_object *reply)
{
    reply_int(reply, "index", 1);
    // Read whole: "disabled" does not fit the 8-byte buffer the other names use,
    // and a cut word would never read as off.
    reply_int(reply, "enable", nvram_value("WifiMode5G", 16) == "disabled" ? 0 : 1);
    reply_nvram(reply, "ssid", "SSID15G", 64);
    reply_int(reply, "channel", nvram_number("Channel5G", 8));
    reply_int(reply, "hssid", nvram_number("HideSSID5G", 8));
    reply_int(reply, "bw", nvram_value("HT_BW5G", 8) == "HT80" ? 1 : 0);
    reply_int(reply, "txpower", nvram_number("TxPower5G", 8));
    reply_int(reply, "maxsta", nvram_number("WifiMaxSta5G", 8));
    if (nvram_value("EncrypType5G", 32) != "none") {
        reply_int(reply, "security", 1);
        reply_nvram(reply, "key", "WPAPSK15G", 64);
    } else {
        reply_int(reply, "security", 0);
    }
    reply_str(reply, "bssid", interface_mac(getWlan5GIfNamePlatformlib(), "").c_str());
    return kResultOk;
}

// The 5 GHz page offers open (0) or WPA/WPA2 mixed (1) only.
bool read_ap5g_request(const Request &req, ApRequest &r)
{
    r.ssid = req.param("ssid");
    r.channel = req.param("channel");
    r.hssid = req.param("hssid");
    r.bw = req.param("bw");
    r.txpower = req.param("txpower");
    r.key = req.param("key");
    int channel = 0;
    if (!valid_ssid(r.ssid) || !parse_code(r.channel, &channel) || !channel_5g(channel) ||
        !decimal_within(r.hssid, 0, 1) || !decimal_within(r.bw, 0, 1) ||
        !decimal_within(r.txpower, kTxPowerMin, kTxPowerMax))
        return false;
    int code = 0;
    if (!parse_code(req.param("security"), &code) || code > 1) return false;
    r.security = code == 1 ? kMixed : kOpen;
    return valid_key(r.security, r.key);
}

void write_ap5g(const ApRequest &r)
{
    set_value("SSID15G", r.ssid);
    set_value("Channel5G", r.channel);
    set_value("HideSSID5G", r.hssid);
    set_value("HT_BW5G", base::decimal_int(r.bw) == 1 ? "HT80" : "HT40");
    set_value("TxPower5G", r.txpower);
    write_security(k5Security, r.security, r.key);
}

}  // namespace

int wifi_ap(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_ap(reply);
    const char *enable = req.param("enable");
    if (!enable) return kResultBadParam;
    const bool on = base::decimal_int(enable) != 0;
    if (on) {
        ApRequest r{};
        if (!read_ap_request(req, r)) return kResultBadParam;
        write_ap(r);
    }
    set_value("DisabledAp", on ? "0" : "1");
    return finish(reply, base::SystemAction::kWireless24Change);
}

int wifi_ap5g(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_ap5g(reply);
    const char *enable = req.param("enable");
    if (!enable) return kResultBadParam;
    const bool on = base::decimal_int(enable) != 0;
    if (on) {
        ApRequest r{};
        if (!read_ap5g_request(req, r)) return kResultBadParam;
        write_ap5g(r);
    }
    set_value("WifiMode5G", on ? "ap" : "disabled");
    return finish(reply, base::SystemAction::kWirelessChange);
}

int wifi_level(Request &req, json_object *reply)
{
    if (req.function() == 0) {
        reply_int(reply, "index", 0);
        const int power = nvram_number("TxPower", 8);
        reply_int(reply, "level", power < 11 ? 1 : power < 16 ? 2 : 3);
        return kResultOk;
    }
    const char *level = req.param("level");
    if (!level) return kResultBadParam;
    static const char *const kPower[] = {"10", "15", "20"};  // levels 1..3
    const int n = base::decimal_int(level);
    set_value("TxPower", n >= 1 && n <= 3 ? kPower[n - 1] : "19");
    set_value("isconfig", "1");
    return finish(reply, base::SystemAction::kWireless24Change);
}

int guest_ap(Request &req, json_object *reply)
{
    if (req.function() == 0) {
        reply_str(reply, "enable", nvram_number("DisabledGuest", 8) == 0 ? "1" : "0");
        reply_nvram(reply, "ssid", "SSID1Guest", 64);
        reply_int(reply, "encrypt", security_code(nvram_value("EncrypTypeGuest", 64)));
        reply_nvram(reply, "key", "WPAPSK1Guest", 64);
        return kResultOk;
    }
    const char *enable = req.param("enable");
    if (!enable) return kResultBadParam;
    if (base::decimal_int(enable) == 1) {  // only exactly 1 switches the guest network on
        const char *ssid = req.param("ssid");
        const char *key = req.param("key");
        int security = 0;
        if (!valid_ssid(ssid) || !parse_code(req.param("encrypt"), &security) ||
            !valid_key(security, key))
            return kResultBadParam;
        // A code above the page's own ones only switches the network on and
        // keeps the SSID and security it has.
        if (security <= kMixed) {
            set_value("SSID1Guest", ssid);
            write_security(kGuestSecurity, security, key);
        }
        set_value("DisabledGuest", "0");
    } else {
        set_value("DisabledGuest", "1");
    }
    set_value("isconfig", "1");
    return finish(reply, base::SystemAction::kWireless24Change);
}

}  // namespace webapid
