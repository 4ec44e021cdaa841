/*
 * Parses and checks request values. check_ipv4 and check_mac scan characters. address_value turns
 * an accepted dotted address into a 32-bit number with the first field in the top byte, and the
 * host, netmask, subnet, gateway and overlap checks work on those numbers with bit masks.
 */
#include "input_check.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace webapid {

bool address_value(const char *text, uint32_t *value)
{
    if (check_ipv4(text) != 0) return false;
    uint32_t result = 0;
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        if (!isdigit(static_cast<unsigned char>(*p))) return false;  // empty field
        uint32_t field = 0;
        while (isdigit(static_cast<unsigned char>(*p)))
            field = field * 10 + (*p++ - '0');
        result = (result << 8) | field;
        if (*p == '.') ++p;
    }
    *value = result;
    return true;
}

std::string address_text(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", value >> 24, (value >> 16) & 0xFF,
             (value >> 8) & 0xFF, value & 0xFF);
    return text;
}

int check_ipv4(const char *text)
{
    if (!text) return -1;
    size_t len = strlen(text);
    if (len < 7 || len > 15 || text[0] == '.') return -1;
    int dots = 0;
    int field = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '.') {
            ++dots;
            // A dot restarts the sum, so a doubled or trailing dot leaves an empty field that
            // counts as 0.
            field = 0;
        } else if (isdigit(static_cast<unsigned char>(*p))) {
            field = field * 10 + (*p - '0');  // at most 15 digits: a field never overflows
            if (field >= 256) return -1;
        } else {
            return -1;
        }
    }
    return dots == 3 ? 0 : -1;
}

int check_mac(const char *text)
{
    if (!text) return -1;
    for (int i = 0; i < 17; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Positions 2, 5, 8, 11 and 14 must be colons. The check at index 17 then refuses longer
        // text.
        bool ok = (i % 3 == 2) ? c == ':' : isxdigit(c) != 0;
        if (!ok) return -1;  // also stops at a NUL before position 17
    }
    return text[17] == '\0' ? 0 : -1;
}

int check_host_ipv4(const char *text)
{
    uint32_t a = 0;
    if (!address_value(text, &a)) return -1;
    const uint32_t top = a >> 24;
    if (a == 0 || a == 0xFFFFFFFFu || top == 127 || (top >= 224 && top <= 239)) return -1;
    return 0;
}

int check_netmask(const char *text)
{
    uint32_t m = 0;
    if (!address_value(text, &m) || m == 0) return -1;
    // Contiguous from the top: the zero bits below the ones form 2^k - 1.
    const uint32_t host = ~m;
    return (host & (host + 1)) == 0 ? 0 : -1;
}

int check_own_subnet(const char *ip, const char *mask)
{
    uint32_t a = 0, m = 0;
    if (check_host_ipv4(ip) != 0 || check_netmask(mask) != 0) return -1;
    address_value(ip, &a);
    address_value(mask, &m);
    if ((~m) < 3) return -1;  // a /31 or /32 leaves no address for another device
    const uint32_t host = a & ~m;
    return host == 0 || host == ~m ? -1 : 0;
}

int check_gateway(const char *ip, const char *mask, const char *gw)
{
    uint32_t a = 0, m = 0, g = 0;
    if (check_host_ipv4(gw) != 0 || !address_value(ip, &a) || !address_value(mask, &m)) return -1;
    address_value(gw, &g);
    return (g & m) == (a & m) && g != a ? 0 : -1;
}

bool subnets_overlap(const char *ip1, const char *mask1, const char *ip2, const char *mask2)
{
    uint32_t a1 = 0, m1 = 0, a2 = 0, m2 = 0;
    if (check_netmask(mask1) != 0 || check_netmask(mask2) != 0 || !address_value(ip1, &a1) ||
        !address_value(ip2, &a2))
        return false;
    address_value(mask1, &m1);
    address_value(mask2, &m2);
    const uint32_t wider = m1 & m2;  // the larger subnet contains the smaller or neither
    return (a1 & wider) == (a2 & wider);
}

int check_mtu(const char *text)
{
    if (!text) return -1;
    size_t len = strlen(text);
    if (len == 0 || len > 7) return -1;
    long value = 0;
    for (const char *p = text; *p; ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) return -1;
        value = value * 10 + (*p - '0');  // at most 7 digits
    }
    return value >= 576 && value <= 1500 ? 0 : -1;
}

bool decimal_within(const char *text, int min, int max)
{
    // Nine digits keep value at most 999999999, within a 32-bit long.
    if (!text || !*text || strlen(text) > 9) return false;
    long value = 0;
    for (const char *p = text; *p; ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) return false;
        value = value * 10 + (*p - '0');
    }
    return value >= min && value <= max;
}

bool channel_2g(int channel)
{
    return channel >= 1 && channel <= 14;
}

bool channel_5g(int channel)
{
    // Below 149 the channels are multiples of 4. From 149 up they are one past a multiple of 4,
    // since 149 = 4*37 + 1.
    return channel % 4 == (channel < 149 ? 0 : 1) &&
           ((channel >= 36 && channel <= 64) || (channel >= 100 && channel <= 144) ||
            (channel >= 149 && channel <= 165));
}

}  // namespace webapid
