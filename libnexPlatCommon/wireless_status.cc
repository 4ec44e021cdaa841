// Wireless state from the router's tools: uplink association, WPS, signal,
// associated stations, and the related actions.
#include "nexplatcommon.h"

#include "nexcommon.h"
#include "number.h"
#include "platform_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include "c_boundary.h"
#include "unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Line buffers of the tool outputs; longer lines are read in pieces.
constexpr int kToolLine = 512;          // wpa_cli, iwconfig
constexpr int kStationLine = 256;       // wlanconfig station lists
constexpr int kAssocLine = 128;         // association lists
constexpr size_t kStationLineMin = 18;  // a MAC address and a blank at least
constexpr int kIdleLimit = 59;          // seconds without traffic still "associated"
constexpr int kWispText = 2048;
// What iwconfig's "Link Quality=" and "Signal level=" take up.
constexpr size_t kMarkerWidth = 13;
constexpr size_t kReadingMax = 31;

const char kStationFile[] = "/tmp/extender_status";
const char kAssocFile[] = "/tmp/iw_assoclist";

bool is_header_or_empty(const char *line)
{
    return std::strlen(line) < kStationLineMin || std::strstr(line, "No station") ||
           std::strstr(line, "No information") || std::strstr(line, "ADDR");
}

// Writes ifname's station list into file; false when the name cannot go
// into a command. The file gets its mode here (the shell's redirection would
// leave it to the caller's umask): readable by all, written by its owner only.
bool list_stations(const char *ifname, const char *file)
{
    auto word = platform::shell_word(ifname);
    if (!word) return false;
    base::UniqueFd fd = base::open_fd(file, O_WRONLY | O_CREAT | O_NOFOLLOW, 0644);
    if (!fd || ::fchmod(fd.get(), 0644) != 0) return false;
    doSystemCmdComlib("wlanconfig %s list > %s", word->c_str(), file);
    return true;
}

// "-" and the signal field in the caller's 9 bytes, always terminated.
constexpr size_t kSignalOut = 9;

// Scans ifname's station list; the last station line decides. When out is
// given, every line that reads as active writes "-" and its 6th field
// (the signal) there, so an earlier active line leaves its reading behind
// even when a later one decides against.
int last_station_active(const char *ifname, char *out)
{
    if (!list_stations(ifname, kStationFile)) return 0;
    base::UniqueFile f = base::open_file(kStationFile, "r");
    if (!f) return 0;
    int result = 0;
    char line[kStationLine];
    while (std::memset(line, 0, sizeof line), std::fgets(line, sizeof line, f.get())) {
        if (is_header_or_empty(line)) continue;
        char mac[kStationLine], sig[kStationLine], idle[kStationLine];
        if (std::sscanf(line, "%s %*s %*s %*s %*s %s %*s %*s %s", mac, sig, idle) != 3) {
            result = 0;  // not a complete station line: nothing associated
            continue;
        }
        int seconds = base::decimal_int(idle);
        result = (seconds >= 0 && seconds <= kIdleLimit) ? 1 : 0;
        std::printf("idle time = %d\n", seconds);
        if (result && out) {
            // Zero-padded; cut so the text stays terminated.
            std::memset(out, 0, kSignalOut);
            out[0] = '-';
            std::memcpy(out + 1, sig, std::min(std::strlen(sig), kSignalOut - 2));
        }
    }
    return result;
}

std::string if_command(const char *prefix, const char *ifname, const char *suffix)
{
    auto word = platform::shell_word(ifname);
    return word ? prefix + *word + suffix : std::string();
}

// Copies at most kReadingMax characters of [from, to) into out.
void copy_reading(const char *from, const char *to, char *out)
{
    size_t n = to > from ? static_cast<size_t>(to - from) : 0;
    if (n > kReadingMax) n = kReadingMax;
    std::memcpy(out, from, n);
    out[n] = '\0';
}

// Runs cmd (empty: nothing to run) and reads its output line by line into
// line until one contains marker; the rest of the output is not read.
bool first_line_with(const std::string &cmd, const char *marker, char (&line)[kToolLine])
{
    if (cmd.empty()) return false;
    base::UniquePipe p = base::open_pipe(cmd.c_str());
    if (!p) return false;
    while (std::fgets(line, sizeof line, p.get()))
        if (std::strstr(line, marker)) return true;
    return false;
}

}  // namespace

extern "C" int getWifiStaPhyStatusPlatformlib(const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int { return last_station_active(ifname, nullptr); });
}

extern "C" int getWifiStaPhyStatusMorePlatformlib(const char *ifname, char *out)
{
    return base::c_boundary<int>(0, [&]() -> int { return last_station_active(ifname, out); });
}

extern "C" int getWifiStaPhyStatusOldPlatformlib(const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int {
        char line[kToolLine];
        if (!first_line_with(if_command("iwconfig ", ifname, ""), "Bit Rate:", line)) return 0;
        return std::strstr(line, "Bit Rate:0 kb") ? 0 : 1;
    });
}

extern "C" int getWispPhyStatusPlatformlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        char text[kWispText] = {};
        doShellComlib("iwconfig apcli0", text, sizeof text);
        return std::strstr(text, "ESSID:\"\"") ? 0 : 1;
    });
}

extern "C" int getWifiWpsStatusPlatformlib(const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int {
        char line[kToolLine];
        return first_line_with(if_command(" wpa_cli -i ", ifname, " status"), "COMPLETED", line)
                   ? 1
                   : 0;
    });
}

extern "C" int getWifiStaRssiAndQuaPlatformlib(const char *ifname, char *signal, char *quality)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!signal || !quality) return 0;
        std::string cmd = if_command("iwconfig ", ifname, "");
        if (cmd.empty()) return 0;
        base::UniquePipe p = base::open_pipe(cmd.c_str());
        if (!p) return 0;
        char line[kToolLine];
        while (std::fgets(line, sizeof line, p.get())) {
            const char *q = std::strstr(line, "Link Quality");
            const char *s = std::strstr(line, "Signal level");
            if (!q || !s) continue;
            int count = 0;
            // "Link Quality=70/70  Signal level=-40 dBm": the reading runs from
            // after the "=" to the "/" or to "dB".
            if (const char *slash = std::strchr(q, '/')) {
                copy_reading(q + kMarkerWidth, slash, quality);
                ++count;
            }
            if (const char *db = std::strstr(s, "dB")) {
                copy_reading(s + kMarkerWidth, db, signal);
                ++count;
            }
            return count;
        }
        return 0;
    });
}

extern "C" int appIsWirelessFormInterface(const char *ifname, const char *mac)
{
    return base::c_boundary<int>(1, [&]() -> int {
        if (!mac || !list_stations(ifname, kAssocFile)) return 1;
        base::UniqueFile f = base::open_file(kAssocFile, "r");
        if (!f) {
            std::printf("Open Falied!");
            return 1;
        }
        char line[kAssocLine];
        while (std::fgets(line, sizeof line, f.get())) {
            char first[kAssocLine];
            if (std::sscanf(line, "%s", first) == 1 && strcasecmp(first, mac) == 0) return 0;
        }
        return 1;
    });
}

extern "C" int appIsWirelessClientPlatformlib(const char *mac)
{
    return base::c_boundary<int>(1, [&]() -> int {
        if (appIsWirelessFormInterface(getWlanIfNamePlatformlib(), mac) == 0) return 0;
        return appIsWirelessFormInterface(getWlan5GIfNamePlatformlib(), mac);
    });
}

extern "C" int disConnectAllsta24gPlatformlib(void)
{
    return base::c_boundary<int>(1, [&]() -> int {
        if (std::system("iwpriv ra0 set DisConnectAllSta=1") != 0) {
            // the outcome is not reported
        }
        return 1;
    });
}

extern "C" int disConnectAllsta58gPlatformlib(void)
{
    return base::c_boundary<int>(1, [&]() -> int {
        if (std::system("iwpriv rai0 set DisConnectAllSta=1") != 0) {
            // the outcome is not reported
        }
        return 1;
    });
}

extern "C" int getApListPlatformlib(char *buffer, int size, const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!buffer) return 0;
        auto word = platform::shell_word(ifname);
        if (!word || size < 1) return 0;
        doSysCmdOutbufComlib(buffer, size, "%s%s%s| grep -E %s", "iwlist ", word->c_str(),
                             " scanning", "\"Address|ESSID|Frequency|Quality|Encryption\"");
        return 1;
    });
}
