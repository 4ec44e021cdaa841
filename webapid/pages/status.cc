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

// 1 when the WAN interface holds an IPv4 address (its text in ip).
bool wan_address(char (&ip)[32])
{
    const char *wan = getWanIfNamePlatformlib();
    return wan && getIfIpComlib(wan, ip) == 1;
}

int link_status(bool wan_has_ip, const std::string &disabled_sta)
{
    if (wan_has_ip) return 1;
    if (disabled_sta != "disabled") return getWifiStaPhyStatusPlatformlib("mywisp1");
    if (nvram_value("ApcliMode5G", 32) != "disabled") return getWifiStaPhyStatusPlatformlib("mytt");
    return 0;
}

int security(const char *name)
{
    return nvram_value(name, 12) == "none" ? 0 : 1;
}

// Visitors who have not logged in see the overview without the Wi-Fi keys.
std::string secret(const Request &req, const char *name)
{
    return req.logged_in ? nvram_value(name, 64) : std::string();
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
    std::string devisconfig = nvram_value("devisconfig", 16);
    reply_int(reply, "isconfig", devisconfig == " " ? 0 : base::decimal_int(devisconfig.c_str()));
    reply_int(reply, "workmode", getWorkModePlatformlib());
    int is5g = hasWifi5gPlatformlib();
    reply_int(reply, "is5g", is5g);
    std::string disabled_sta = nvram_value("DisabledSta", 32);
    reply_int(reply, "wisp", base::decimal_int(disabled_sta.c_str()) == 1 ? 0 : 1);
    reply_str(reply, "lanip", nvram_value("lanIpAddr", 20).c_str());
    reply_int(reply, "wanmode", getWanModePlatformlib());
    reply_int(reply, "wanphy_link", getWanPortPhyStatusPlatformlib());
    char wanip[32] = "";
    bool wan_has_ip = wan_address(wanip);
    reply_int(reply, "link_status", link_status(wan_has_ip, disabled_sta));
    reply_str(reply, "wanip", wan_has_ip ? wanip : "0.0.0.0");
    reply_str(reply, "ssid", nvram_value("SSID1", 64).c_str());
    reply_str(reply, "apclissid", nvram_value("ApcliSSID1", 128).c_str());
    int channel = nvram_number("Channel", 8);
    reply_int(reply, "apclichannel", channel);
    reply_int(reply, "channel", channel);
    reply_int(reply, "security", security("EncrypType"));
    reply_str(reply, "wifipasswd", secret(req, "WPAPSK1").c_str());
    if (is5g) {
        reply_str(reply, "ssid5g", nvram_value("SSID15G", 64).c_str());
        reply_int(reply, "channel5g", nvram_number("Channel5G", 8));
        reply_int(reply, "security5g", security("EncrypType5G"));
        reply_str(reply, "wifipasswd5g", secret(req, "WPAPSK15G").c_str());
    }
    reply_str(reply, "fmversion", getSoftVersionComlib());
    reply_str(reply, "hardversion", getHardwareVersionComlib());
    reply_str(reply, "buildtime", getBuildTimeComlib());
    char uptime[64] = "";
    getSysUptimeComlib(uptime);
    reply_str(reply, "uptime", uptime);
    std::string wanmac = interface_mac(getWanIfPhyNamePlatformlib(), kNoMac);
    reply_str(reply, "wanmac", wanmac.c_str());
    reply_str(reply, "wanphymac", wanmac.c_str());
    std::string lanmac = interface_mac(getLanIfNamePlatformlib(), kNoMac);
    reply_str(reply, "lanmac", lanmac.c_str());
    reply_str(reply, "lanphymac", lanmac.c_str());
    std::string bssid = interface_mac(getWlanIfNamePlatformlib(), kNoMac);
    reply_str(reply, "bssid", bssid.c_str());
    reply_str(reply, "wlanphymac", bssid.c_str());
    if (is5g)
        reply_str(reply, "bssid5g", interface_mac(getWlan5GIfNamePlatformlib(), kNoMac).c_str());
    reply_str(reply, "wanmodestr", nvram_value("wanMode", 16).c_str());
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
