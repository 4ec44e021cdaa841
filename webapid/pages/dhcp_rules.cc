/*
 * Implements the DHCP rules as pure computations on text and 32-bit addresses. subnet_of turns the
 * LAN address and mask into a Subnet, and pool_number reads a stored start or limit. served_pool,
 * pool_fits and reservable then measure addresses against that subnet's network, broadcast and
 * router addresses. parse_leases splits the lease file into lines and each line into words,
 * keeping only lines whose first four words pass the checks.
 */
#include "dhcp_rules.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include "input_check.h"
#include "number.h"

namespace webapid::dhcp {
namespace {

// Start and limit are stored as decimal numbers read through 8-byte buffers.
constexpr int kPoolNumberMax = 9999999;

// Accepts only what decimal_within admits between 0 and kPoolNumberMax, so the cast to uint32_t
// never loses digits.
std::optional<uint32_t> pool_number(const char *text)
{
    if (!decimal_within(text, 0, kPoolNumberMax)) return std::nullopt;
    return static_cast<uint32_t>(base::decimal_int(text));
}

// The words of a line, split at blanks.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        // j equals i only when trailing blanks ran to the line's end, so no empty word is kept: "
        // a\tb " gives two words.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

std::optional<Subnet> subnet_of(const char *ip, const char *mask)
{
    Subnet s;
    if (check_netmask(mask) != 0 || !address_value(ip, &s.address) || !address_value(mask, &s.mask))
        return std::nullopt;
    return s;
}

std::optional<Pool> served_pool(const Subnet &lan, const char *start, const char *limit)
{
    const std::optional<uint32_t> offset = pool_number(start), count = pool_number(limit);
    if (!offset || !count || *count == 0) return std::nullopt;
    // 64 bits: a start or limit beyond the subnet must not wrap into it.
    const uint64_t first = uint64_t{lan.network()} + *offset;
    const uint64_t last_host = uint64_t{lan.broadcast()} - 1;
    // Start 0 is the network address; first > last_host rejects a start at or past the broadcast
    // address, as start 255 in a /24 does.
    if (*offset == 0 || first > last_host) return std::nullopt;
    const uint64_t last = std::min(first + *count - 1, last_host);
    return Pool{static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

bool pool_fits(const Subnet &lan, const char *start, const char *limit)
{
    const std::optional<uint32_t> offset = pool_number(start), count = pool_number(limit);
    if (!offset || !count || *offset == 0 || *count == 0) return false;
    const uint64_t first = uint64_t{lan.network()} + *offset;
    const uint64_t last = first + *count - 1;
    // A pool touching the broadcast address fails here instead of being cut: start 2, limit 254 in
    // a /24 ends at .255.
    if (last >= lan.broadcast()) return false;
    return lan.address < first || lan.address > last;
}

bool reservable(const Subnet &lan, const char *ip)
{
    uint32_t a = 0;
    if (check_host_ipv4(ip) != 0 || !address_value(ip, &a)) return false;
    return lan.contains(a) && a != lan.network() && a != lan.broadcast() && a != lan.address;
}

bool valid_host_name(const char *name)
{
    if (!name) return false;
    const size_t len = strlen(name);
    if (len == 0 || len > kHostNameMax || name[0] == '-' || name[len - 1] == '-') return false;
    // The cast to unsigned char keeps bytes above 127 defined for isalnum.
    for (const char *p = name; *p; ++p)
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '-') return false;
    return true;
}

std::vector<Lease> parse_leases(std::string_view text, time_t now, size_t max)
{
    std::vector<Lease> leases;
    // Skipped lines do not count toward max.
    while (!text.empty() && leases.size() < max) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A final line without a newline is taken whole.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 4) continue;
        const std::optional<long long> expiry = base::parse_number<long long>(w[0]);
        const std::string mac(w[1]), ip(w[2]);
        if (!expiry || *expiry < 0 || check_mac(mac.c_str()) != 0 || check_ipv4(ip.c_str()) != 0)
            continue;
        // A lease whose expiry equals now has ended; expiry 0 never ends.
        if (*expiry != 0 && *expiry <= now) continue;
        Lease lease;
        // Expiry 1600 at now 500 leaves 1100 seconds.
        lease.remaining = *expiry == 0 ? -1 : static_cast<long>(*expiry - now);
        lease.mac = mac;
        lease.ip = ip;
        if (w[3] != "*") lease.name = std::string(w[3]);
        leases.push_back(std::move(lease));
    }
    return leases;
}

}  // namespace webapid::dhcp
