// Status pages: device overview, the two facts every page needs, live counters
// and the attached clients. None of them changes anything.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "stream.h"
#include "number.h"
#include "handlers.h"
#include "memory_text.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "nvram_value.h"
#include "page.h"

namespace webapid {
namespace {

constexpr const char *kClientList = "/tmp/currentclientlist";
constexpr const char *kNoMac = "00:00:00:00:00:00";

// The overview is polled by every open browser: its values are read into
// buffers on the stack and its members keep their literal names as keys
// (json-c stores the pointer instead of a copy).
template <int N>
struct Nvram {  // the value of name read through a buffer of N bytes
    char text[N] = {};
    explicit Nvram(const char *name) { nvram_get_Platformlib(name, text, N); }
    bool is(const char *word) const { return strcmp(text, word) == 0; }
};

void member(json_object *reply, const char *key, json_object *value)
{
    json_object_object_add_ex(reply, key, value, JSON_C_OBJECT_ADD_CONSTANT_KEY);
}
void member_int(json_object *reply, const char *key, int value)
{
    member(reply, key, json_object_new_int(value));
}
void member_str(json_object *reply, const char *key, const char *value)
{
    member(reply, key, json_object_new_string(value));
}

// 1 when the WAN interface holds an IPv4 address (its text in ip).
bool wan_address(char (&ip)[32])
{
    const char *wan = getWanIfNamePlatformlib();
    return wan && getIfIpComlib(wan, ip) == 1;
}

int link_status(bool wan_has_ip, const Nvram<32> &disabled_sta)
{
    if (wan_has_ip) return 1;
    if (!disabled_sta.is("disabled")) return getWifiStaPhyStatusPlatformlib("mywisp1");
    if (!Nvram<32>("ApcliMode5G").is("disabled")) return getWifiStaPhyStatusPlatformlib("mytt");
    return 0;
}

int security(const char *name)
{
    return Nvram<12>(name).is("none") ? 0 : 1;
}

// Visitors who have not logged in see the overview without the Wi-Fi keys.
void member_secret(json_object *reply, const char *key, const Request &req, const char *name)
{
    member_str(reply, key, req.logged_in ? Nvram<64>(name).text : "");
}

// The MAC address of ifname in mac, or the all-zero address.
const char *mac_of(const char *ifname, char (&mac)[32])
{
    if (!ifname || getIfMacComlib(ifname, mac) != 1) snprintf(mac, sizeof mac, "%s", kNoMac);
    return mac;
}

// A decimal field tested for zero; a number past the int range is not 0.
bool nonzero(const char *text)
{
    return base::decimal_int(text) != 0;
}

// Copy of a client-list field, cut to the buffer the page reads it into.
std::string field(const char *text, size_t buffer_size)
{
    return std::string(text, strnlen(text, buffer_size - 1));
}

// One line of the client list: ten ";"-separated fields, the last one the rest of
// the line. Lines with fewer fields or an offline client give nullptr.
json_object *client_object(char *line)
{
    size_t len = strlen(line);
    if (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
    char *f[10];
    f[0] = line;
    for (int i = 1; i < 10; ++i) {
        char *sep = strchr(f[i - 1], ';');
        if (!sep) return nullptr;
        *sep = '\0';
        f[i] = sep + 1;
    }
    if (!nonzero(f[2])) return nullptr;
    json_object *o = json_object_new_object();
    reply_str(o, "firm", field(f[9], 128).c_str());
    reply_str(o, "ipmethod", nonzero(f[4]) ? "dhcp" : "manual");
    reply_int(o, "type", nonzero(f[3]) ? 1 : 0);
    reply_str(o, "ip", field(f[1], 16).c_str());
    reply_str(o, "mac", field(f[0], 18).c_str());
    reply_str(o, "hostname", field(f[5], 128).c_str());
    reply_str(o, "privatename", field(f[6], 128).c_str());
    reply_str(o, "onlinetime", field(f[7], 64).c_str());
    return o;
}

}  // namespace

int main_page(Request &req, json_object *reply)
{
    const char *want_login = req.param("login");
    if (want_login && nonzero(want_login)) {
        int refused = require_login(req, 100);
        if (refused) return refused;
    }
    Nvram<16> devisconfig("devisconfig");
    member_int(reply, "isconfig", devisconfig.is(" ") ? 0 : base::decimal_int(devisconfig.text));
    member_int(reply, "workmode", getWorkModePlatformlib());
    int is5g = hasWifi5gPlatformlib();
    member_int(reply, "is5g", is5g);
    Nvram<32> disabled_sta("DisabledSta");
    member_int(reply, "wisp", base::decimal_int(disabled_sta.text) == 1 ? 0 : 1);
    member_str(reply, "lanip", Nvram<20>("lanIpAddr").text);
    member_int(reply, "wanmode", getWanModePlatformlib());
    member_int(reply, "wanphy_link", getWanPortPhyStatusPlatformlib());
    char wanip[32] = "";
    bool wan_has_ip = wan_address(wanip);
    member_int(reply, "link_status", link_status(wan_has_ip, disabled_sta));
    member_str(reply, "wanip", wan_has_ip ? wanip : "0.0.0.0");
    member_str(reply, "ssid", Nvram<64>("SSID1").text);
    member_str(reply, "apclissid", Nvram<128>("ApcliSSID1").text);
    int channel = base::decimal_int(Nvram<8>("Channel").text);
    member_int(reply, "apclichannel", channel);
    member_int(reply, "channel", channel);
    member_int(reply, "security", security("EncrypType"));
    member_secret(reply, "wifipasswd", req, "WPAPSK1");
    if (is5g) {
        member_str(reply, "ssid5g", Nvram<64>("SSID15G").text);
        member_int(reply, "channel5g", base::decimal_int(Nvram<8>("Channel5G").text));
        member_int(reply, "security5g", security("EncrypType5G"));
        member_secret(reply, "wifipasswd5g", req, "WPAPSK15G");
    }
    member_str(reply, "fmversion", getSoftVersionComlib());
    member_str(reply, "hardversion", getHardwareVersionComlib());
    member_str(reply, "buildtime", getBuildTimeComlib());
    char uptime[64] = "";
    getSysUptimeComlib(uptime);
    member_str(reply, "uptime", uptime);
    char mac[32];
    mac_of(getWanIfPhyNamePlatformlib(), mac);
    member_str(reply, "wanmac", mac);
    member_str(reply, "wanphymac", mac);
    mac_of(getLanIfNamePlatformlib(), mac);
    member_str(reply, "lanmac", mac);
    member_str(reply, "lanphymac", mac);
    mac_of(getWlanIfNamePlatformlib(), mac);
    member_str(reply, "bssid", mac);
    member_str(reply, "wlanphymac", mac);
    if (is5g) member_str(reply, "bssid5g", mac_of(getWlan5GIfNamePlatformlib(), mac));
    member_str(reply, "wanmodestr", Nvram<16>("wanMode").text);
    return kResultOk;
}

int mininfo(Request &, json_object *reply)
{
    reply_int(reply, "workmode", getWorkModePlatformlib());
    reply_int(reply, "is5g", hasWifi5gPlatformlib());
    return kResultOk;
}

int rtime_info(Request &, json_object *reply)
{
    int udp = 0, tcp = 0;
    GetGeneralUDPConnectNumber(&udp);
    GetGeneralTCPConnectNumber(&tcp);
    reply_int(reply, "udpconnect", udp);
    reply_int(reply, "tcpconnect", tcp);

    unsigned long long sent = 0, received = 0;
    const char *wan = getWanIfNamePlatformlib();
    GetGeneralTrafficType(&sent, &received, wan ? wan : "");
    char text[125];
    GetShowTrafficTypeString(text, sizeof text, received);
    reply_str(reply, "downloaddata", text);
    GetShowTrafficTypeString(text, sizeof text, sent);
    reply_str(reply, "uploaddata", text);

    unsigned long total = 0, free_kb = 0;
    int usage = getMemInfoComlib(&total, &free_kb);
    MemoryTexts mem = memory_texts(total, free_kb);
    reply_str(reply, "totalmem", mem.total.c_str());
    reply_str(reply, "freemem", mem.free.c_str());
    reply_str(reply, "usemem", mem.used.c_str());
    reply_int(reply, "memusage", usage);
    reply_int(reply, "cpuusage", getCpuUsePercentComlib());
    return kResultOk;
}

int host_list(Request &, json_object *reply)
{
    doSystemCmdComlib("killall -q -USR2 stawatch");  // stawatch refreshes the list
    base::UniqueFile f = base::open_file(kClientList, "r");
    if (!f) return kResultRefused;
    json_object *list = json_object_new_array();
    int count = 0;
    char line[512];
    while (fgets(line, sizeof line, f.get())) {
        if (json_object *client = client_object(line)) {
            json_object_array_add(list, client);
            ++count;
        }
    }
    reply_int(reply, "hostnum", count);
    reply_add(reply, "hostlist", list);
    return kResultOk;
}

}  // namespace webapid
