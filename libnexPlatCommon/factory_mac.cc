// The factory MAC addresses in the "Factory" and "art" flash partitions.
#include "nexplatcommon.h"

#include "eintr.h"
#include "flash_access.h"
#include "nexcommon.h"
#include "unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include "c_boundary.h"

namespace {

// Every read moves exactly this many bytes and the write parses and writes this many; format_mac
// prints six of them.
constexpr int kMacLength = 6;

// Factory partition layout.
constexpr off_t kFactoryWlanMac = 0x04;
// In decimal the offsets are 46 and 52: the WAN address takes six bytes, so the NIC configuration
// starts right after it (46 + 6 = 52).
constexpr off_t kFactoryWanMac = 0x2E;
constexpr off_t kFactoryNicConf = 0x34;
// art partition layout: the base address the factory writer stores.
constexpr off_t kArtWlanMac = 0x1002;

constexpr int kReadOnly = 0;
constexpr int kReadWrite = 2;

// Returns what read returns: 6 for a full read, fewer on a short read, or -1 for a null buffer, an
// open that fails (with a message on stderr) or a failed seek. The descriptor closes when fd
// leaves scope, and an interrupted read is retried.
int read_six(const char *partition, off_t offset, unsigned char *out)
{
    if (!out) return -1;
    base::UniqueFd fd(mtdOpenComlib(partition, kReadOnly));
    if (!fd) {
        std::fputs("Could not open mtd device\n", stderr);
        return -1;
    }
    if (lseek(fd.get(), offset, SEEK_SET) < 0) return -1;
    return static_cast<int>(base::retry_eintr([&] { return read(fd.get(), out, kMacLength); }));
}

// The reader fills six bytes, and 17 characters plus the terminator need the 18 bytes callers
// pass. Text stays untouched when the reader returns 0 or -1.
int format_mac(int (*reader)(unsigned char *), char *text)
{
    if (!text) return 0;
    unsigned char m[kMacLength] = {};
    if (reader(m) < 1) return 0;
    std::snprintf(text, 18, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return 1;
}

}  // namespace

extern "C" int flash_read_wlan_mac_ar9331(unsigned char *mac)
{
    return base::c_boundary<int>(-1, [&]() -> int { return read_six("art", kArtWlanMac, mac); });
}

extern "C" int flashReadWirelessMacPlatformlib(unsigned char *mac)
{
    return base::c_boundary<int>(
        -1, [&]() -> int { return read_six("Factory", kFactoryWlanMac, mac); });
}

extern "C" int flashReadWlanNetMacPlatformlib(unsigned char *mac)
{
    // Calls the wireless reader, so both read the same Factory offset and return the same bytes.
    return base::c_boundary<int>(-1, [&]() -> int { return flashReadWirelessMacPlatformlib(mac); });
}

extern "C" int flashReadWanMacPlatformlib(unsigned char *mac)
{
    return base::c_boundary<int>(-1,
                                 [&]() -> int { return read_six("Factory", kFactoryWanMac, mac); });
}

extern "C" int flashReadNicConfPlatformlib(unsigned char *bytes)
{
    return base::c_boundary<int>(
        -1, [&]() -> int { return read_six("Factory", kFactoryNicConf, bytes); });
}

extern "C" int getWlanMacFromFlashPlatformlib(char *text)
{
    return base::c_boundary<int>(
        0, [&]() -> int { return format_mac(flashReadWlanNetMacPlatformlib, text); });
}

extern "C" int getFormatWanMacFromFlashPlatformlib(char *text)
{
    return base::c_boundary<int>(
        0, [&]() -> int { return format_mac(flashReadWanMacPlatformlib, text); });
}

// The block holding the address is read, patched, erased and written back:
// a write in place would only clear bits on NOR flash and leave a mixture of
// the old and new address behind while reporting success.
extern "C" int writeWlanMacToFlashPlatformlib(const char *text)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!text) return 0;
        unsigned int f[kMacLength];
        // Single hex digits are accepted and the trailing colon is optional, because sscanf has
        // filled six fields before it reaches the colon. For example, "a:B:c:D:e:F:" and
        // "a:B:c:D:e:F" both give 0A 0B 0C 0D 0E 0F.
        if (std::sscanf(text, "%02x:%02x:%02x:%02x:%02x:%02x:", &f[0], &f[1], &f[2], &f[3], &f[4],
                        &f[5]) < kMacLength)
            return 0;
        unsigned char mac[kMacLength];
        for (int i = 0; i < kMacLength; ++i)
            mac[i] = static_cast<unsigned char>(f[i]);
        base::UniqueFd fd(mtdOpenComlib("Factory", kReadWrite));
        if (!fd) return 0;
        if (flash::write_range_at(fd.get(), mac, kFactoryWlanMac, kMacLength) < 0) return 0;
        return 1;
    });
}
