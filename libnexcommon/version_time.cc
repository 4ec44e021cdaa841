// Versions, clock and time zones: the version record file, local time and
// uptime texts, setting the date, and the time-zone table lookups.
#include "nexcommon.h"
#include "eintr.h"
#include "resources.h"
#include "tz_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <unistd.h>
#include "c_boundary.h"

namespace nexcommon {
namespace {

// The values of this release.
constexpr const char *kSoftVersion = "brisk-new-v28-p2";
constexpr const char *kLanguage = "cn";
constexpr const char *kHwVersion = "QCA953x-V1.0";
constexpr const char *kSvnVersion = "386";
constexpr const char *kBuildDate = "Jul 29 2023";
constexpr const char *kBuildClock = "13:32:27";

constexpr std::size_t kVersionSize = 32;
constexpr std::size_t kBuildTimeSize = 64;
constexpr std::size_t kTimeTextSize = 64;  // what every caller passes

char g_soft_version[kVersionSize];
char g_hw_version[kVersionSize];
char g_build_time[kBuildTimeSize];
char g_unknown_version[] = COMLIB_UNKNOWN_VERSION;

// Value of the record line holding key: the text from the fixed column after
// "KEY " to the newline, cut to 31 characters. The buffer keeps its last value
// when the key is missing.
char *read_version(const char *key, char (&buf)[kVersionSize])
{
    UniqueFile f = open_file(COMLIB_VERSION_FILE, "r");
    if (!f) return g_unknown_version;
    const std::size_t column = strlen(key) + 1;
    char line[256];
    while (read_line_cut(f.get(), line, sizeof line)) {
        if (!strstr(line, key)) continue;
        const char *value = strlen(line) > column ? line + column : "";
        char tmp[kVersionSize];
        copy_cut(tmp, sizeof tmp, value);
        tmp[strcspn(tmp, "\n")] = '\0';
        memcpy(buf, tmp, sizeof tmp);
        break;
    }
    return buf;
}

void format_duration(unsigned long seconds, char *out)
{
    unsigned long hours = seconds / 3600;
    unsigned long minutes = (seconds % 3600) / 60;
    unsigned long secs = seconds % 60;
    if (hours != 0)
        snprintf(out, kTimeTextSize, "%lu hour%s, %lu min%s, %lu sec%s", hours, "", minutes, "",
                 secs, "");
    else if (minutes != 0)
        snprintf(out, kTimeTextSize, "%lu min%s, %lu sec%s", minutes, "", secs, "");
    else
        snprintf(out, kTimeTextSize, "%lu sec%s", secs, "");
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int recordInfoVersionFileComlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        {
            UniqueFile f = open_file(COMLIB_VERSION_FILE, "w");
            if (!f) return 0;
            const char *const formats[] = {"SOFT_WARE_VERSION %s\n", "LANGUAGE_INFO %s\n",
                                           "HW_VERSION %s\n", "SVN_VERSION %s\n",
                                           "BUILD_TIME %s\n"};
            const char *const values[] = {kSoftVersion, kLanguage, kHwVersion, kSvnVersion,
                                          getBuildTimeComlib()};
            for (int i = 0; i < 5; ++i) {
                char line[256];
                snprintf(line, sizeof line, formats[i], values[i]);
                fputs(line, f.get());
            }
        }
        doSystemCmdComlib("cat %s\n", COMLIB_VERSION_FILE);
        checkCpuEndianComlib();
        return 1;
    });
}

char *getSoftVersionComlib(void)
{
    return base::c_boundary<char *>(g_unknown_version, [&]() -> char * {
        return read_version("SOFT_WARE_VERSION", g_soft_version);
    });
}

char *getHardwareVersionComlib(void)
{
    return base::c_boundary<char *>(
        g_unknown_version, [&]() -> char * { return read_version("HW_VERSION", g_hw_version); });
}

char *getBuildTimeComlib(void)
{
    return base::c_boundary<char *>(g_build_time, [&]() -> char * {
        snprintf(g_build_time, sizeof g_build_time, "%s %s", kBuildDate, kBuildClock);
        return g_build_time;
    });
}

void getCurTimeComlib(char *out)
{
    base::c_boundary_void([&] {
        if (!out) return;
        time_t now = time(nullptr);
        struct tm tm;
        if (!localtime_r(&now, &tm)) {
            strcpy(out, "2016-06-06 16:01:06");
            return;
        }
        char text[64];
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        copy_cut(out, 20, text);  // callers pass 20 bytes
    });
}

unsigned long getUpTimeComlib(void)
{
    return base::c_boundary<unsigned long>(0ul, [&]() -> unsigned long {
        UniqueFd fd = base::open_fd("/proc/uptime", O_RDONLY);
        if (!fd) return 0;
        char text[65] = {};
        ssize_t n = base::retry_eintr([&] { return read(fd.get(), text, 64); });
        if (n < 4) return 0;
        return strtoul(text, nullptr, 10);
    });
}

void getSysUptimeComlib(char *out)
{
    base::c_boundary_void([&] {
        if (!out) return;
        struct sysinfo info;
        memset(&info, 0, sizeof info);
        sysinfo(&info);
        format_duration(static_cast<unsigned long>(info.uptime), out);
    });
}

void getFormatTimeStrBySecComlib(const char *seconds, char *out)
{
    base::c_boundary_void([&] {
        if (!out) return;
        format_duration(static_cast<unsigned long>(seconds ? atol(seconds) : 0), out);
    });
}

int setSystemTimeComlib(const char *date)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!date) return -1;
        int year = 0, month = 0, day = 0;
        int fields = sscanf(date, "%d-%d-%d", &year, &month, &day);
        printf("%d, %d, %d\n", year, month, day);
        if (fields != 3) {
            printf("wrong format of %s\n", "setSystemTimeComlib");
            return -1;
        }
        struct tm tm;
        memset(&tm, 0, sizeof tm);
        tm.tm_mday = day;
        tm.tm_mon = month - 1;
        tm.tm_year = year - 1900;
        tm.tm_isdst = -1;  // local midnight, whether or not summer time applies
        time_t when = mktime(&tm);
        struct timeval tv = {};
        tv.tv_sec = when;
        if (when == static_cast<time_t>(-1) || settimeofday(&tv, nullptr) != 0) {
            puts("settimeofday error");
            return -1;
        }
        return 0;
    });
}

int getSysZoneComlib(const char *name, char *tz)
{
    return base::c_boundary<int>(COMLIB_TZ_UNKNOWN, [&]() -> int {
        if (!name) return COMLIB_TZ_UNKNOWN;
        for (int i = 0; i < kTzZoneCount; ++i) {
            if (strcmp(kTzZones[i].name, name) == 0) {
                if (tz) strcpy(tz, kTzZones[i].tz);
                return i;
            }
        }
        return COMLIB_TZ_UNKNOWN;
    });
}

int getSysZoneByIndexComlib(int index, char *name, char *tz)
{
    return base::c_boundary<int>(1, [&]() -> int {
        if (index < 0 || index >= kTzZoneCount || !name || !tz) return 1;
        strcpy(name, kTzZones[index].name);
        strcpy(tz, kTzZones[index].tz);
        return 0;
    });
}

}  // extern "C"
