// The cellular modem page: the USB 3G/4G modem as uplink (UCI interface
// "Cellu"). It reports what the modem says about itself (the one-line files
// under /var/usbmodem/, written outside this daemon), the live connection and
// the dial settings, and switches the uplink on or off.
#include <string>

#include "handlers.h"
#include "input_check.h"
#include "live_link.h"
#include "log.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

constexpr const char *kNetwork = "Cellu";
constexpr const char *kNdisModelEth2 = "long U9300C";  // the model whose network device is eth2

// Read buffers of the dial settings; a longer value could not be shown.
constexpr int kFlagBuffer = 8, kApnBuffer = 64, kNumberBuffer = 32, kAccountBuffer = 64,
              kPinBuffer = 32, kNdisBuffer = 32;

// The first line of a modem information file without its line end; "" when
// the file is missing or empty.
std::string modem_info(const char *name, int size)
{
    std::string buf(static_cast<size_t>(size), '\0');
    if (File_Get_Modem_Info(name, buf.data(), size) <= 0) return "";
    buf.resize(buf.find('\0'));
    while (!buf.empty() && (buf.back() == '\n' || buf.back() == '\r'))
        buf.pop_back();
    return buf;
}

// Signal quality 1..98 (99 and 0 mean unknown) as the page's level 0..3.
int signal_level(int quality)
{
    if (quality < 1 || quality > 98) return 0;
    if (quality <= 10) return 1;
    if (quality <= 20) return 2;
    return 3;
}

// The network device of the uplink: a modem working as a network device shows
// as usb0 (eth2 for one model), a dial-up modem as the PPP device "3g-Cellu".
std::string cellular_device(const std::string &model)
{
    if (nvram_number("dial3gndistype", kNdisBuffer) != 1) return std::string("3g-") + kNetwork;
    return model == kNdisModelEth2 ? "eth2" : "usb0";
}

int read_cellular(json_object *reply)
{
    const bool enabled = nvram_value("dial3gdisabled", kFlagBuffer) != "1";
    reply_int(reply, "enable", enabled ? 1 : 0);
    // A missing model file counts as a modem present: only "None" says there is none.
    const std::string model = modem_info("moduleinfo", 64);
    const bool modem = model != "None";
    reply_int(reply, "moduleinfo", modem ? 1 : 0);
    reply_str(reply, "imei", modem ? modem_info("imeivalue", 32).c_str() : "");
    reply_int(reply, "signal",
              modem ? signal_level(base::decimal_int(modem_info("dial3gsignal", 8).c_str())) : 0);
    reply_int(reply, "sim",
              modem ? base::decimal_int(modem_info("simstatusvalue", 32).c_str()) : 0);
    reply_str(reply, "isp", modem ? modem_info("dial3gprovider", 64).c_str() : "");

    const std::string device = cellular_device(model);
    reply_live_link(reply, enabled ? device.c_str() : nullptr, kNetwork);

    reply_int(reply, "configtype", nvram_number("dial3gconfigtype", kFlagBuffer));
    reply_nvram(reply, "username", "dial3gusername", kAccountBuffer);
    reply_nvram(reply, "password", "dial3gpassword", kAccountBuffer);
    reply_nvram(reply, "apn", "dial3gapn", kApnBuffer);
    reply_nvram(reply, "dialnum", "dial3gnum", kNumberBuffer);
    reply_nvram(reply, "pin", "dial3gsimpin", kPinBuffer);
    reply_int(reply, "ndistype", nvram_number("dial3gndistype", kNdisBuffer));
    return kResultOk;
}

// An optional text: absent, or short enough to read back.
bool optional_within(const char *text, int buffer)
{
    return !text || length_within(text, 0, static_cast<size_t>(buffer - 1));
}

struct DialRequest {
    const char *configtype = nullptr, *ndistype = nullptr;
    int manual = 0, ndis = 0;
    const char *apn = nullptr, *number = nullptr, *user = nullptr, *password = nullptr,
               *pin = nullptr;
};

// The parameters of a write that switches the uplink on; false for any that is
// missing or could not be read back.
bool read_dial_request(const Request &req, DialRequest &d)
{
    d.configtype = req.param("configtype");
    d.ndistype = req.param("ndistype");
    // Both are codes the page defines: 0 automatic or 1 manual settings; 0 serial
    // or 1 network modem.
    if (!decimal_within(d.configtype, 0, 1) || !decimal_within(d.ndistype, 0, 1)) return false;
    parse_code(d.configtype, &d.manual);
    parse_code(d.ndistype, &d.ndis);
    if (d.manual == 0) return true;
    d.apn = req.param("apn");
    d.number = req.param("dialnum");
    d.user = req.param("username");
    d.password = req.param("password");
    d.pin = req.param("pin");
    return length_within(d.apn, 0, kApnBuffer - 1) &&
           length_within(d.number, 0, kNumberBuffer - 1) &&
           optional_within(d.user, kAccountBuffer) && optional_within(d.password, kAccountBuffer) &&
           optional_within(d.pin, kPinBuffer);
}

void write_dial_settings(const DialRequest &d)
{
    if (d.manual != 0) {
        set_value("dial3gapn", d.apn);
        set_value("dial3gnum", d.number);
        if (d.user) set_value("dial3gusername", d.user);
        if (d.password) set_value("dial3gpassword", d.password);
        if (d.pin) set_value("dial3gsimpin", d.pin);
    } else {
        // Automatic settings: the ones the usual providers accept.
        set_value("dial3gapn", "3gnet");
        set_value("dial3gnum", "*99#");
        set_value("dial3gusername", "user");
        set_value("dial3gpassword", "kwzd");
        set_value("dial3gsimpin", "");
    }
    set_value("dial3gndistype", d.ndistype);
    set_value("dial3gconfigtype", d.configtype);
    set_value("dial3gdisabled", "0");
    set_value("wanDisabled", "1");
    log_line("pro_net_g4_conf_handler", __LINE__, "go to hanle function11-g4-%d\n\n", d.ndis);
    if (d.ndis == 1) {
        // A network-device modem gets its address by DHCP.
        set_value("dial3gmtu", "1500");
        set_value("dial3gproto", "dhcp");
        log_line("pro_net_g4_conf_handler", __LINE__, "go to hanle 2function11-g4-%d\n\n", 1);
    } else {
        set_value("dial3gproto", "3g");
        set_value("dial3gmtu", "1460");
    }
}

}  // namespace

int g4_conf(Request &req, json_object *reply)
{
    if (req.function() == 0) return read_cellular(reply);
    const char *enable = req.param("enable");
    if (!enable) return kResultBadParam;
    if (base::decimal_int(enable) == 0) {
        // Off: the dial settings stay; the wired WAN comes back in router operation.
        set_value("dial3gproto", "none");
        set_value("dial3gdisabled", "1");
        if (getWorkModePlatformlib() == WORK_MODE_ROUTER) set_value("wanDisabled", "0");
    } else {
        DialRequest d;
        if (!read_dial_request(req, d)) return kResultBadParam;
        write_dial_settings(d);
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    // sysctld restarts wanguard, the network, DHCP server and firewall
    send_action(base::SystemAction::kCellularChange);
    return kResultOk;
}

}  // namespace webapid
