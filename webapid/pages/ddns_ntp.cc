// The dynamic-DNS and time pages. The IPv4 and IPv6 DDNS pages show and change
// one shared DDNS account; they differ only in the type they report and the
// message they send (sysctld restarts the DDNS service for both). The time
// page picks a zone by its index in the common library's zone table.
#include <stddef.h>

#include "handlers.h"
#include "input_check.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

// A DDNS parameter, the nvram name it is stored under and the buffer its read
// branch uses: a longer value could not be shown whole, so it is refused.
struct DdnsField {
    const char *param;
    const char *name;
    size_t buffer;
    const char *also = nullptr;  // a second name that takes the same value
};
constexpr DdnsField kDdnsFields[] = {
    {"server", "DDNSProvider", 64},
    {"domain", "DDNS", 128, "DDNSLookup"},  // the host name looked up is the one updated
    {"user", "DDNSAccount", 64},
    {"pass", "DDNSPassword", 64},
    {"interval", "DDNSForceInterval", 8},
};

constexpr int kIntervalMax = 9999999;  // 7 digits, read back through 8 bytes

int read_ddns(const char *type, json_object *reply)
{
    const int enabled = nvram_number("DDNSEnabled", 8);
    reply_str(reply, "ddnstype", type);
    reply_int(reply, "enable", enabled);
    reply_nvram(reply, "server", "DDNSProvider", 64);
    reply_nvram(reply, "domain", "DDNS", 128);
    reply_nvram(reply, "user", "DDNSAccount", 64);
    reply_nvram(reply, "pass", "DDNSPassword", 64);
    reply_int(reply, "interval", nvram_number("DDNSForceInterval", 8));
    reply_int(reply, "status", enabled == 0 ? 1 : 0);
    return kResultOk;
}

// Switching DDNS off keeps the account; switching it on stores the parameters
// given (an absent one keeps its stored value).
int ddns_conf(const char *type, base::SystemAction message, Request &req, json_object *reply)
{
    if (req.function() == 0) return read_ddns(type, reply);
    const char *enable = req.param("enable");
    const bool on = enable && base::decimal_int(enable) != 0;
    if (on) {
        for (const DdnsField &f : kDdnsFields) {
            const char *value = req.param(f.param);
            if (value && !length_within(value, 0, f.buffer - 1)) return kResultBadParam;
        }
        // The interval is stored as a number: as many digits as read back.
        const char *interval = req.param("interval");
        if (interval && !decimal_within(interval, 0, kIntervalMax)) return kResultBadParam;
        set_value("DDNSEnabled", "1");
        for (const DdnsField &f : kDdnsFields) {
            const char *value = req.param(f.param);
            if (!value) continue;
            set_value(f.name, value);
            if (f.also) set_value(f.also, value);
        }
    } else {
        set_value("DDNSEnabled", "0");
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(message);
    return kResultOk;
}

constexpr int kZoneBuffer = 64;
constexpr int kTzBuffer = 128;
constexpr size_t kNtpServerMax = 127;  // read back through 128 bytes

int read_ntp(json_object *reply)
{
    char now[64] = "";
    getCurTimeComlib(now);
    const std::string zone = nvram_value("ZoneName", kZoneBuffer);
    char tz[kTzBuffer] = "";
    reply_str(reply, "currenttime", now);
    reply_str(reply, "zonename", zone.c_str());
    reply_int(reply, "zonevalue", getSysZoneComlib(zone.c_str(), tz));
    reply_int(reply, "ntpen", nvram_number("NTPEnable", 8));
    reply_int(reply, "ntpserveren", nvram_number("NTPServerEnable", 8));
    reply_nvram(reply, "ntpserveraddr", "NTPServerIP", 128);
    reply_int(reply, "ntpstatus", 0);
    return kResultOk;
}

}  // namespace

int ddnsv4_conf(Request &req, json_object *reply)
{
    return ddns_conf("ipv4", base::SystemAction::kDdnsV4Change, req, reply);
}

int ddnsv6_conf(Request &req, json_object *reply)
{
    return ddns_conf("ipv6", base::SystemAction::kDdnsV6Change, req, reply);
}

int ntp_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_ntp(reply);
    const char *zonevalue = req.param("zonevalue");
    char zone[kZoneBuffer] = "";
    char tz[kTzBuffer] = "";
    // Without a zone there is nothing to set the clock's zone to.
    if (!zonevalue || getSysZoneByIndexComlib(base::decimal_int(zonevalue), zone, tz) != 0)
        return kResultBadParam;
    const char *ntpen = req.param("ntpen");
    const char *server_en = req.param("ntpserveren");
    const char *server = req.param("ntpserveraddr");
    const bool on = ntpen && base::decimal_int(ntpen) != 0;
    if (on && ((server_en && !decimal_within(server_en, 0, 1)) ||
               (server && !length_within(server, 0, kNtpServerMax))))
        return kResultBadParam;

    set_value("ZoneName", zone);
    set_value("TimeZone", tz);
    if (on) {
        set_value("NTPEnable", "1");
        if (server_en) set_value("NTPServerEnable", server_en);
        if (server) set_value("NTPServerIP", server);
    } else {
        // The user's server stays stored for the next time.
        set_value("NTPEnable", "0");
        set_value("NTPServerEnable", "0");
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(base::SystemAction::kTimeZoneChange,
                tz);  // sysctld writes the zone to /etc/TZ and restarts the time service
    return kResultOk;
}

}  // namespace webapid
