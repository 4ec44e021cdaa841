// Firmware image check, PHY power and the WAN information file.
#include "nexplatcommon.h"

#include "nexcommon.h"
#include "number.h"
#include "platform_io.h"

#include <cstdio>
#include <cstdlib>
#include "c_boundary.h"

namespace {

const char kFirmwareImage[] = "/tmp/tmpFW";
const char kCheckResult[] = "/tmp/chkfirm";
constexpr int kNoResult = 99;

// IEEE 802.3 basic control: auto-negotiation on, without and with power-down.
constexpr const char *kPhyUp = "0x3100";
constexpr const char *kPhyDown = "0x3900";

}  // namespace

extern "C" int checkFirmwarePlatformlib(void)
{
    return base::c_boundary<int>(99, [&]() -> int {
        doSystemCmdComlib("/usr/sbin/fwverify %s && sleep 2", kFirmwareImage);
        base::UniqueFile f = base::open_file(kCheckResult, "r");
        if (!f) return kNoResult;
        char line[256] = {};
        if (!std::fgets(line, sizeof line, f.get())) return kNoResult;
        // Only a number is a result. A checker that died before it could
        // write its code leaves an empty line (or none): that is no result,
        // never an accepted image.
        const char *p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '-' || *p == '+') ++p;
        if (*p < '0' || *p > '9') return kNoResult;
        return base::decimal_int(line);
    });
}

extern "C" int switchPowerControlPlatformlib(int port, char on)
{
    return base::c_boundary<int>(1, [&]() -> int {
        doSystemCmdComlib("phyreg -s -p %d -r 0 -v %s", port, on ? kPhyUp : kPhyDown);
        return 1;
    });
}

extern "C" int saveWanInfoToFile(const char *path, const char *ip, const char *mask,
                                 const char *gateway, const char *dns1, const char *dns2)
{
    return base::c_boundary<int>(0, [&]() -> int {
        base::UniqueFile f = base::open_file(path, "w");
        if (!f) return 0;
        auto s = [](const char *v) { return v ? v : ""; };
        std::fprintf(f.get(), "ip=%s\nmask=%s\ngateway=%s\ndns1=%s\ndns2=%s\n", s(ip), s(mask),
                     s(gateway), s(dns1), s(dns2));
        return 1;
    });
}

// Nothing in the system asks it anything; kept so the interface stays whole.
extern "C" int ParseValidInfo(const char *text, int kind)
{
    return base::c_boundary<int>(0, [&]() -> int { return 0; });
}
