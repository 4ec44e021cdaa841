// Restore of the factory configuration from the defaults file.
#include "nexplatcommon.h"

#include "defaults_file.h"
#include "nvram.h"
#include "platform_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "c_boundary.h"

namespace {

namespace defaults = platform::defaults;

const char kDefaultsPath[] = "/webs/default.cfg";
constexpr size_t kSsidMax = 31;

// Makes SSID1 unique with the last three bytes of the wireless MAC and
// names the access point after them. false when the MAC cannot be read.
bool personalise_ssid()
{
    unsigned char mac[64] = {};
    if (flashReadWlanNetMacPlatformlib(mac) < 1) return false;
    char ssid[32];
    nvram_get_Platformlib("SSID1", ssid, sizeof ssid);
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%02X%02X%02X", mac[3], mac[4], mac[5]);
    // An SSID holds at most 31 characters: a long one loses its tail.
    std::string unique = std::string(ssid) + "-" + suffix;
    unique.resize(std::min<size_t>(unique.size(), kSsidMax));
    std::printf("[%s] Restore SSID to %s \n", "systemRestorePlatformlib", unique.c_str());
    nvram_set_Platformlib("SSID1", unique.c_str());
    nvram_set_Platformlib("myapname", (std::string("AP-") + suffix).c_str());
    nvram_commit_Platformlib();
    return true;
}

}  // namespace

extern "C" int systemRestorePlatformlib(void)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        base::UniqueFile f = base::open_file(kDefaultsPath, "r");
        if (!f) {
            std::perror("fopen");
            std::printf("[%s] file is noexist \n", "systemRestorePlatformlib");
            return -1;
        }
        bool written = false;
        std::string bad;
        defaults::ReadStatus status = defaults::read_file(
            f.get(),
            [&](const defaults::Entry &e) {
                nvram_set_Platformlib(e.name.c_str(), e.value.c_str());
                written = true;
            },
            bad);
        if (status == defaults::ReadStatus::kNoHeader) {
            std::printf("file format error!\n");
            return -1;
        }
        if (status == defaults::ReadStatus::kBadLine) {
            if (written) nvram_commit_Platformlib();
            std::printf("buf=[%s],%s file format error!\n", bad.c_str(), kDefaultsPath);
            return -1;
        }

        if (!personalise_ssid() && written) nvram_commit_Platformlib();
        std::printf("ok setValue_all over\n ");
        nvram_commit(1);
        return 0;
    });
}
