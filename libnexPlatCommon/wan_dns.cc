// The WAN DNS pair in nvram and the name servers of resolver files.
#include "nexplatcommon.h"

#include "platform_io.h"

#include <cstdio>
#include <cstring>
#include "c_boundary.h"

namespace {

// "wanDns" holds "a.b.c.d e.f.g.h" at most: 31 characters.
constexpr size_t kDnsValue = 32;
// A resolver line piece; longer lines are read as several pieces.
constexpr int kResolverLine = 80;

}  // namespace

// Stores dns1, followed by a blank and dns2 when dns2 is non-empty, as "wanDns", cut by snprintf
// to 31 characters; gives -1 for a missing or empty dns1, else the nvram_set result.
extern "C" int setWandnsPlatformlib(const char *dns1, const char *dns2)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!dns1 || !*dns1) return -1;
        char value[kDnsValue] = {};
        if (dns2 && *dns2)
            std::snprintf(value, sizeof value, "%s %s", dns1, dns2);
        else
            std::snprintf(value, sizeof value, "%s", dns1);
        return nvram_set_Platformlib("wanDns", value);
    });
}

extern "C" int getWandnsPlatformlib(char *dns1, char *dns2)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!dns1 || !dns2) return -1;
        char value[kDnsValue] = {};
        nvram_get_Platformlib("wanDns", value, sizeof value);
        // A stored value under 4 characters counts as no DNS set.
        if (std::strlen(value) < 4) return -1;
        char *blank = std::strchr(value, ' ');
        // Splits at the first blank; with no blank, dns2 keeps its old text. strcpy is unbounded,
        // so each buffer needs room for 32 bytes.
        if (blank) {
            *blank = '\0';
            std::strcpy(dns2, blank + 1);
        }
        std::strcpy(dns1, value);
        return 0;
    });
}

// Gives 0 only when path cannot be opened, else 1 even when tag or servers are not found; dns1 and
// dns2 are written only from nameserver lines after the first line containing tag.
extern "C" int getDnsByFilePlatformlib(const char *path, const char *tag, char *dns1, char *dns2)
{
    return base::c_boundary<int>(0, [&]() -> int {
        base::UniqueFile f = base::open_file(path, "r");
        if (!f) return 0;
        if (!tag || !dns1 || !dns2) return 1;
        char line[kResolverLine];
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f.get()))
            found = std::strstr(line, tag) != nullptr;
        if (!found) return 1;
        int servers = 0;
        while (servers < 2 && std::fgets(line, sizeof line, f.get())) {
            // An "Interface" line starts another section, whose servers are not taken.
            if (std::strstr(line, "Interface")) break;
            if (std::strncmp(line, "nameserver", 10) != 0) continue;
            char addr[16];
            // %15s bounds the address to addr's 16 bytes, enough for 255.255.255.255.
            if (std::sscanf(line, "%*s %15s", addr) != 1) continue;
            std::strcpy(servers++ == 0 ? dns1 : dns2, addr);
        }
        return 1;
    });
}
