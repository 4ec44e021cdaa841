// Client traffic and connection statistics: interface and per-client byte
// totals, rates and their texts, connection-tracking counts, client host
// names and manufacturers, the traffic record file.
//
// Queries run shell pipelines whose output goes to a fixed result file that is
// read back at once. Every outside value enters a pipeline as one quoted word.
#include "nexcommon.h"
#include "resources.h"
#include "shell_word.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/time.h>
#include "c_boundary.h"

extern "C" {
// This is exported with C linkage for callers that need the brand list path, and it holds the same
// text as kBrandInfo.
NEXCOMMON_API const char *pcBrandInfoPath = "/etc/BrandInfo";
}

namespace nexcommon {
namespace {

// Each client query overwrites this file, so its result must be read back before the next query
// runs.
constexpr const char *kClientOut = "/tmp/queryclientoutput";
// Interface totals and whole-system connection counts share this result file, with the same rule.
constexpr const char *kGeneralOut = "/tmp/querygeneraloutput";
constexpr const char *kLeases = "/tmp/dhcp.leases";
constexpr const char *kTrafficData = "/tmp/trafficdata";
// Records are appended here and moved to kTrafficData as a whole by UpateTrafficDataToFile.
constexpr const char *kTrafficStaging = "/tmp/trafficdatatmp";
constexpr const char *kBrandInfo = "/etc/BrandInfo";
// This size matches the %127s read in GetDHCPHostName plus the terminator.
constexpr std::size_t kHostNameSize = 128;

// GetHostName's answer when no name is known.
char g_unknown_host[] = "unknown";

// The value as one single-quoted shell word; empty for a null value.
std::string quoted(const char *value)
{
    // Callers treat an empty result as a missing value and skip their query.
    return value ? base::shell_word(value) : std::string();
}

bool is_counted_tcp_state(const char *state)
{
    // The sixth field of a TCP conntrack line holds the state that these names are compared with.
    static const char *const states[] = {"ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2", "CLOSE_WAIT",
                                         "CLOSING",     "LAST_ACK",   "TIME_WAIT"};
    for (const char *s : states)
        if (strcmp(state, s) == 0) return true;
    return false;
}

// Sums "uniq -c" records of the result file: TCP records count when their
// state is one of the established-or-closing states, UDP records always.
int sum_connections(const char *result_path, bool tcp)
{
    UniqueFile f = open_file(result_path, "r");
    if (!f) return 0;
    int count = 0;
    char line[256];
    while (read_line_cut(f.get(), line, sizeof line)) {
        int n = 0;
        char state[32] = {};
        if (tcp) {
            // For example, the line "3 ESTABLISHED" adds 3 and "2 SYN_SENT" adds nothing; %31s
            // keeps the state within its 32 bytes.
            if (sscanf(line, "%d %31s", &n, state) == 2 && is_counted_tcp_state(state)) count += n;
        } else if (sscanf(line, "%d", &n) == 1) {
            count += n;
        }
    }
    return count;
}

// 1 when the first line of the result file holds anything.
int result_has_line(const char *result_path)
{
    UniqueFile f = open_file(result_path, "r");
    if (!f) return 0;
    char buf[16] = {};
    // A missing file, an empty file or a failed read gives 0, and only the first 15 bytes are
    // looked at.
    return fgets(buf, sizeof buf, f.get()) && buf[0] ? 1 : 0;
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

unsigned int TimeNow(void)
{
    return base::c_boundary<unsigned int>(0u, [&]() -> unsigned int {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        // 32-bit arithmetic on purpose: only differences of nearby readings count.
        return static_cast<unsigned int>(tv.tv_sec) * 1000u +
               static_cast<unsigned int>(tv.tv_usec / 1000);
    });
}

double GetTrafficRate(unsigned long long cur, unsigned long long old, double curTime,
                      double oldTime)
{
    return base::c_boundary<double>(0.0, [&]() -> double {
        // Times are in milliseconds and the result is in thousands of bytes per second. For
        // example, 2000000 bytes over 2000 ms gives 1000.
        double bytes = static_cast<double>(cur - old);
        double seconds = (curTime - oldTime) / 1000.0;
        return bytes / seconds / 1000.0;
    });
}

double GetClientDownTrafficRate(unsigned long long cur, unsigned long long old, double curTime,
                                double oldTime)
{
    return base::c_boundary<double>(0.0, [&]() -> double {
        // An old time of 0 marks the first sample.
        if (oldTime == 0.0) return 0.0;  // no earlier sample
        return GetTrafficRate(cur, old, curTime, oldTime);
    });
}

double GetClientUpTrafficRate(unsigned long long cur, unsigned long long old, double curTime,
                              double oldTime)
{
    return base::c_boundary<double>(
        0.0, [&]() -> double { return GetClientDownTrafficRate(cur, old, curTime, oldTime); });
}

double GetGeneralDownTrafficRate(unsigned long long cur, unsigned long long *old, double curTime,
                                 double *oldTime, int update)
{
    return base::c_boundary<double>(0.0, [&]() -> double {
        if (!old || !oldTime) return 0.0;
        // The rate is taken from the stored values before they are replaced. The byte count is
        // always replaced, but the time only when update is nonzero, so a later rate still spans
        // from the last stored time.
        double rate = *oldTime != 0.0 ? GetTrafficRate(cur, *old, curTime, *oldTime) : 0.0;
        *old = cur;
        if (update) *oldTime = curTime;
        return rate;
    });
}

double GetGeneralUpTrafficRate(unsigned long long cur, unsigned long long *old, double curTime,
                               double *oldTime, int update)
{
    return base::c_boundary<double>(0.0, [&]() -> double {
        return GetGeneralDownTrafficRate(cur, old, curTime, oldTime, update);
    });
}

void GetShowTrafficRateString(char *buf, int size, double rate)
{
    base::c_boundary_void([&] {
        // A null buffer or a size below 1 leaves the buffer untouched.
        if (!buf || size < 1) return;
        const std::size_t n = static_cast<std::size_t>(size);
        // The rate arrives in thousands per second, so 1000 and above is shown in M and 1000000
        // and above in G. The added 0.005 lifts the two-decimal text by half a unit.
        if (rate >= 1000000)
            snprintf(buf, n, "%.2lfG/s", rate / 1000 / 1000 + 0.005);
        else if (rate >= 1000)
            snprintf(buf, n, "%.2lfM/s", rate / 1000 + 0.005);
        else
            snprintf(buf, n, "%.2lfK/s", rate + 0.005);
    });
}

void GetShowTrafficTypeString(char *buf, int size, unsigned long long bytes)
{
    base::c_boundary_void([&] {
        if (!buf || size < 1) return;
        const std::size_t n = static_cast<std::size_t>(size);
        const double b = static_cast<double>(bytes);
        // For example, 1500000 bytes is over 999999, giving 1.5 + 0.05 = 1.55, shown as "1.6M".
        if (bytes > 999999999ULL)
            snprintf(buf, n, "%.1lfG", b / 1000 / 1000 / 1000 + 0.05);
        else if (bytes > 999999ULL)
            snprintf(buf, n, "%.1lfM", b / 1000 / 1000 + 0.05);
        else if (bytes >= 1000ULL)
            snprintf(buf, n, "%.1lfK", b / 1000 + 0.05);
        else
            snprintf(buf, n, "%lluB", bytes);
    });
}

void GetGeneralTrafficType(unsigned long long *sent, unsigned long long *recv, const char *ifname)
{
    base::c_boundary_void([&] {
        std::string name = quoted(ifname);
        if (name.empty() || !sent || !recv) return;
        // Only the first line of /proc/net/dev containing the quoted name is used.
        doSystemCmdComlib("cat /proc/net/dev | grep %s > %s", name.c_str(), kGeneralOut);
        UniqueFile f = open_file(kGeneralOut, "r");
        if (!f) return;
        char line[512];
        if (!read_line_cut(f.get(), line, sizeof line)) return;
        unsigned long long rx = 0, tx = 0;
        // The interface name is skipped, receive bytes come next, and transmit bytes follow seven
        // more receive fields. Both outputs are written only when both values parse.
        if (sscanf(line, "%*s %llu %*s %*s %*s %*s %*s %*s %*s %llu", &rx, &tx) != 2) return;
        *recv = rx;
        *sent = tx;
    });
}

void GetClientTrafficType(const char *ip, unsigned long long *up, unsigned long long *down)
{
    base::c_boundary_void([&] {
        std::string addr = quoted(ip);
        if (addr.empty() || !up || !down) return;
        // awk keeps packets, bytes, source and destination, so the second field of each kept line
        // is the byte count.
        doSystemCmdComlib("iptables -nvxL FORWARD | grep %s  | awk '{print $1,$2,$8,$9}' > %s",
                          addr.c_str(), kClientOut);
        UniqueFile f = open_file(kClientOut, "r");
        if (!f) return;
        // Rule 1 matches the destination (download), rule 2 the source (upload).
        unsigned long long *const targets[] = {down, up};
        char line[256];
        for (unsigned long long *target : targets) {
            if (!read_line_cut(f.get(), line, sizeof line)) break;
            unsigned long long bytes = 0;
            // A line that does not parse, or a missing second line, leaves that output as the
            // caller set it.
            if (sscanf(line, "%*s %llu", &bytes) == 1) *target = bytes;
        }
    });
}

int IsHaveIptableRule(const char *ip)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string addr = quoted(ip);
        if (addr.empty()) return 0;
        doSystemCmdComlib("iptables -nvxL FORWARD | grep %s > %s", addr.c_str(), kClientOut);
        return result_has_line(kClientOut);
    });
}

void UpdateIptable(const char *ip)
{
    base::c_boundary_void([&] {
        std::string addr = quoted(ip);
        // Any FORWARD line containing the address counts as an existing rule, so each address gets
        // its pair only once.
        if (addr.empty() || IsHaveIptableRule(ip)) return;
        // The destination rule goes in at position 1 and the source rule at 2, which is the order
        // GetClientTrafficType reads them in.
        doSystemCmdComlib("iptables -I FORWARD 1 -d %s -j ACCEPT", addr.c_str());
        doSystemCmdComlib("iptables -I FORWARD 2 -s %s -j ACCEPT", addr.c_str());
    });
}

int GetGeneralTCPConnectNumber(int *count)
{
    return base::c_boundary<int>(0, [&]() -> int {
        // The function returns 0 even when nothing could be read; the count goes through the
        // pointer, which may be null.
        doSystemCmdComlib(
            "cat /proc/net/nf_conntrack | grep tcp | awk '{print $6}' | sort  | uniq -c "
            "| sort > %s",
            kGeneralOut);
        int n = sum_connections(kGeneralOut, true);
        if (count) *count = n;
        return 0;
    });
}

int GetClientTCPConnectNumber(const char *ip, int *count)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string addr = quoted(ip);
        int n = 0;
        if (!addr.empty()) {
            doSystemCmdComlib(
                "cat /proc/net/nf_conntrack | grep tcp | grep %s | awk '{print $6}' | "
                "sort  | uniq -c | sort > %s",
                addr.c_str(), kClientOut);
            n = sum_connections(kClientOut, true);
        }
        if (count) *count = n;
        return 0;
    });
}

int GetGeneralUDPConnectNumber(int *count)
{
    return base::c_boundary<int>(0, [&]() -> int {
        // UDP records are grouped on fields 6 to 9, and sum_connections adds every group, so the
        // total is the number of UDP entries.
        doSystemCmdComlib(
            "cat /proc/net/nf_conntrack | grep udp  | awk '{print $6,$7, $8, $9}' | "
            "sort  | uniq -c | sort > %s",
            kGeneralOut);
        int n = sum_connections(kGeneralOut, false);
        if (count) *count = n;
        return 0;
    });
}

int GetClientUDPConnectNumber(const char *ip, int *count)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string addr = quoted(ip);
        int n = 0;
        if (!addr.empty()) {
            doSystemCmdComlib(
                "cat /proc/net/nf_conntrack | grep udp  | grep %s | awk '{print $6,$7, "
                "$8, $9}' | sort  | uniq -c | sort > %s",
                addr.c_str(), kClientOut);
            n = sum_connections(kClientOut, false);
        }
        if (count) *count = n;
        return 0;
    });
}

int IsDhcpIp(const char *ip)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string addr = quoted(ip);
        if (addr.empty() || !checkFileExistComlib(kLeases)) return 0;
        // The address is matched anywhere in a lease line, so it may also match inside a longer
        // address.
        doSystemCmdComlib("cat %s | grep %s > %s", kLeases, addr.c_str(), kClientOut);
        return result_has_line(kClientOut);
    });
}

int GetDHCPHostName(const char *text, char *out)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string word = quoted(text);
        if (word.empty() || !out || !checkFileExistComlib(kLeases)) return 0;
        // The fourth field of the first matching lease line is taken as the host name.
        doSystemCmdComlib("cat %s | grep %s | awk '{print $4}' > %s", kLeases, word.c_str(),
                          kClientOut);
        UniqueFile f = open_file(kClientOut, "r");
        if (!f) return 0;
        char name[kHostNameSize] = {};
        // Only the first word, at most 127 characters, is read, so out must hold 128 bytes.
        if (fscanf(f.get(), "%127s", name) != 1) return 0;
        strcpy(out, name);
        return 1;
    });
}

char *GetHostName(const char *ip)
{
    return base::c_boundary<char *>(g_unknown_host, [&]() -> char * {
        // The one static buffer is reused, so each call overwrites the name returned before.
        static char host_name[kHostNameSize];
        char *const unknown = g_unknown_host;
        memset(host_name, 0, sizeof host_name);
        if (!ip) return unknown;
        // The lease file is tried before reverse DNS.
        if (GetDHCPHostName(ip, host_name)) return host_name;
        struct in_addr addr;
        if (!inet_aton(ip, &addr)) {
            puts("inet_aton error.");
            return unknown;
        }
        // 4 is the size of an IPv4 address.
        struct hostent *host = gethostbyaddr(&addr, 4, AF_INET);
        if (host) {
            if (!host->h_name) return unknown;
            copy_cut(host_name, sizeof host_name, host->h_name);
            return host_name;
        }
        // h_errno holds the failure of gethostbyaddr; each case prints a message, and every path
        // here returns "unknown".
        switch (h_errno) {
            case HOST_NOT_FOUND:
                puts("The specified host is unknown.");
                break;
            case TRY_AGAIN:
                puts(
                    "A temporary error occurred on the authoritative domain name server. Please "
                    "try "
                    "again later.");
                break;
            case NO_RECOVERY:
                puts("An error cannot be made on the name server that was not recovered.");
                break;
            default:
                break;
        }
        return unknown;
    });
}

void WriteTrafficDataToTmpFile(const char *key, unsigned long long first, unsigned long long second,
                               unsigned int third)
{
    base::c_boundary_void([&] {
        if (!key) return;
        // Append mode lets one round of calls gather a record per key before the staging file is
        // moved.
        UniqueFile f = open_file(kTrafficStaging, "a");
        if (!f) return;
        fprintf(f.get(), "%s %llu %llu %u\n", key, first, second, third);
    });
}

void UpateTrafficDataToFile(void)
{
    base::c_boundary_void([&] {
        // The data file is overwritten whole, and the staging file is removed so the next round
        // starts empty.
        doSystemCmdComlib("cat %s > %s", kTrafficStaging, kTrafficData);
        doSystemCmdComlib("rm %s", kTrafficStaging);
    });
}

void ReadTrafficOldDataFormFile(const char *key, unsigned long long *first,
                                unsigned long long *second, unsigned int *third)
{
    base::c_boundary_void([&] {
        // The outputs are zeroed first, so any failure below leaves zeros.
        if (!first || !second || !third) return;
        *first = 0;
        *second = 0;
        *third = 0;
        std::string word = quoted(key);
        if (word.empty()) return;
        // The first line containing the key is used, even when the key appears inside another key.
        doSystemCmdComlib("cat %s | grep %s > %s", kTrafficData, word.c_str(), kClientOut);
        UniqueFile f = open_file(kClientOut, "r");
        if (!f) return;
        char line[256];
        if (!read_line_cut(f.get(), line, sizeof line)) return;
        unsigned long long a = 0, b = 0;
        unsigned int c = 0;
        // All three numbers must parse, or the outputs stay zero.
        if (sscanf(line, "%*s %llu %llu %u", &a, &b, &c) != 3) return;
        *first = a;
        *second = b;
        *third = c;
    });
}

int MacStrToBin(const char *text, unsigned char *out)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!text || !out) return -1;
        const char *p = text;
        // Each field is read as hex. Once the text ends, the remaining bytes are zero, so
        // "a4:5e:60" gives A4 5E 60 00 00 00.
        for (int i = 0; i < 6; ++i) {
            if (*p == '\0') {
                out[i] = 0;
                continue;
            }
            char *end = nullptr;
            unsigned long value = strtoul(p, &end, 16);
            out[i] = static_cast<unsigned char>(value & 0xFF);
            p = end;
            // One character of any kind is skipped as the separator, so ':' and '-' both work.
            if (*p != '\0') ++p;  // the separator
        }
        return 0;
    });
}

void GetMacOUI(const char *mac, char *out)
{
    base::c_boundary_void([&] {
        if (!out) return;
        unsigned char bin[6] = {};
        if (mac) MacStrToBin(mac, bin);
        // Nine bytes hold "xx-xx-xx" plus the terminator, and a null mac gives "00-00-00".
        snprintf(out, 9, "%2.2x-%2.2x-%2.2x", bin[0], bin[1], bin[2]);
    });
}

int QueryClientManufacturer(const char *prefix, char *line, int size)
{
    return base::c_boundary<int>(0, [&]() -> int {
        std::string word = quoted(prefix);
        if (word.empty() || !line || size < 1) return 0;
        // The command names the list itself: pcBrandInfoPath only tells callers
        // where it is and never redirects the lookup.
        doSystemCmdComlib("grep -i %s %s > %s", word.c_str(), kBrandInfo, kClientOut);
        UniqueFile f = open_file(kClientOut, "r");
        if (!f) return 0;
        // Read whole, then cut into the caller's buffer: getline must never
        // reallocate memory the caller does not own.
        char *buf = nullptr;
        size_t cap = 0;
        ssize_t len = getline(&buf, &cap, f.get());
        std::unique_ptr<char, decltype(&free)> owner(buf, &free);
        // A line shorter than 19 bytes gives 0. Otherwise the name is the text from byte 18 on,
        // without its trailing newline.
        if (len < 19) return 0;
        std::string name(buf + 18);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        // The name is cut to the caller's size.
        copy_cut(line, static_cast<std::size_t>(size), name.c_str());
        return 1;
    });
}

}  // extern "C"
