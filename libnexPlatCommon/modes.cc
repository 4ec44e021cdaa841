// Work mode and WAN mode codes, and the board's interface names.
#include "nexplatcommon.h"

#include "nexcommon.h"
#include "number.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include "c_boundary.h"

// The index of each entry is its WORK_MODE_* code. The null entry ends the lookup loop, so a new
// mode must be inserted before it, in code order.
extern "C" const char *const work_mode_str[] = {"ap",   "router",     "g3",
                                                "wisp", "repeaterap", nullptr};

namespace {

// Stored wanMode values by code.
constexpr const char *kWanModes[] = {"static", "dhcp", "pppoe", "3g", "pptp", "l2tp"};

constexpr const char kLan[] = "br-lan";
constexpr const char kWlan[] = "wlan0";
constexpr const char kWlan5g[] = "wlan1";
constexpr const char kWanPort[] = "eth1";
constexpr const char kWisp24[] = "mywisp1";
constexpr const char kWisp5[] = "mytt2";
constexpr const char kCellularDial[] = "3g-Cellu";
constexpr const char kUsbModem[] = "usb0";
constexpr const char kUsbModemEth[] = "eth2";
constexpr const char kPppoe[] = "pppoe-wan";

// The one modem whose network interface appears as an Ethernet device.
constexpr std::string_view kEthModem = "long U9300C";

// True only when the stored value equals "sta" exactly, so an unset name or any other value counts
// as not in station mode.
bool is_sta(const char *name)
{
    char v[32];
    nvram_get_Platformlib(name, v, sizeof v);
    return std::strcmp(v, "sta") == 0;
}

// The cellular modem's network interface in router mode.
const char *modem_interface()
{
    char info[64] = {};
    // A missing or empty info file falls back to usb0.
    if (File_Get_Modem_Info("moduleinfo", info, sizeof info) <= 0) return kUsbModem;
    // The info file holds one line; its line end is not part of the name.
    std::string_view model(info);
    while (!model.empty() && (model.back() == '\n' || model.back() == '\r'))
        model.remove_suffix(1);
    // The trailing "\r" or "\n" is stripped first, so a model line ending in a line break still
    // matches kEthModem and picks eth2. Any other model gives usb0.
    return model == kEthModem ? kUsbModemEth : kUsbModem;
}

}  // namespace

extern "C" int getWorkModePlatformlib(void)
{
    return base::c_boundary<int>(static_cast<int>(WORK_MODE_ROUTER), [&]() -> int {
        char v[64];
        nvram_get_Platformlib("workMode", v, sizeof v);
        // The comparison is case-sensitive: "Router" or "bridge" match no entry and fall back to
        // router.
        for (int i = 0; work_mode_str[i]; ++i)
            if (std::strcmp(v, work_mode_str[i]) == 0) return i;
        return WORK_MODE_ROUTER;
    });
}

extern "C" int getWanModePlatformlib(void)
{
    return base::c_boundary<int>(static_cast<int>(WAN_MODE_DHCP), [&]() -> int {
        char v[64];
        nvram_get_Platformlib("wanMode", v, sizeof v);
        // An entry's position in kWanModes is its WAN_MODE_* code; for example, "pppoe" is 2.
        for (int i = 0; i < static_cast<int>(std::size(kWanModes)); ++i)
            if (std::strcmp(v, kWanModes[i]) == 0) return i;
        return WAN_MODE_DHCP;
    });
}

extern "C" int setWanModePlatformlib(const char *code)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!code) return -1;
        // Codes outside 0..5, such as 9 or -1, store "dhcp" instead of failing. The value is only
        // staged, not committed.
        int n = base::decimal_int(code);
        const char *value = (n >= 0 && n < static_cast<int>(std::size(kWanModes)))
                                ? kWanModes[n]
                                : kWanModes[WAN_MODE_DHCP];
        return nvram_set_Platformlib("wanMode", value);
    });
}

extern "C" const char *getLanIfNamePlatformlib(void)
{
    // The first argument of c_boundary is the result the caller gets when the body fails; for
    // these fixed names it equals the normal result.
    return base::c_boundary<const char *>(kLan, [&]() -> const char * { return kLan; });
}
extern "C" const char *getWlanIfNamePlatformlib(void)
{
    return base::c_boundary<const char *>(kWlan, [&]() -> const char * { return kWlan; });
}
extern "C" const char *getWlan5GIfNamePlatformlib(void)
{
    return base::c_boundary<const char *>(kWlan5g, [&]() -> const char * { return kWlan5g; });
}
extern "C" const char *getWanIfPhyNamePlatformlib(void)
{
    return base::c_boundary<const char *>(kWanPort, [&]() -> const char * { return kWanPort; });
}

extern "C" const char *getWanRockNamePlatformlib(void)
{
    return base::c_boundary<const char *>(kWanPort, [&]() -> const char * {
        // This follows the work mode alone and ignores the station-mode client settings and the
        // cellular switch that getWanIfNamePlatformlib checks.
        switch (getWorkModePlatformlib()) {
            case WORK_MODE_WISP:
            case WORK_MODE_REPEATERAP:
                return kWisp24;
            case WORK_MODE_G3:
                return kCellularDial;
            default:
                return kWanPort;
        }
    });
}

extern "C" const char *getWanIfNamePlatformlib(void)
{
    return base::c_boundary<const char *>(kWanPort, [&]() -> const char * {
        const int work = getWorkModePlatformlib();
        const int wan = getWanModePlatformlib();
        // A Wi-Fi client uplink in station mode carries WAN traffic whatever the
        // work mode says.
        const bool sta24 = is_sta("ApcliMode");
        const bool sta5 = is_sta("ApcliMode5G");
        char disabled[8];
        nvram_get_Platformlib("dial3gdisabled", disabled, sizeof disabled);

        // Order matters: the 2.4 GHz client wins over the 5 GHz one, and both win over the work
        // mode.
        if (sta24) return kWisp24;
        if (sta5) return kWisp5;
        switch (work) {
            case WORK_MODE_G3:
                return kCellularDial;
            case WORK_MODE_WISP:
            case WORK_MODE_REPEATERAP:
                return kWisp24;
            case WORK_MODE_ROUTER:
                break;
            default:
                return kWanPort;
        }
        // Router: a missing dial3gdisabled reads as " ", which counts as enabled.
        if (base::decimal_int(disabled) == 0) return modem_interface();
        // Only pppoe switches to the dial-up interface; static, dhcp and the other WAN modes use
        // the physical port.
        return wan == WAN_MODE_PPPOE ? kPppoe : kWanPort;
    });
}

extern "C" int hasWifi5gPlatformlib(void)
{
    // The only test is whether the second radio's sysfs address file exists.
    return base::c_boundary<int>(
        0, [&]() -> int { return checkFileExistComlib("/sys/class/net/wifi1/address") ? 1 : 0; });
}
