// Network interfaces and neighbours: existence, IPv4 address, netmask and
// hardware address of an interface, resolver servers, ARP lookups, MAC text
// conversions, bridge membership and USB probes.
#include "nexcommon.h"
#include "resources.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include "c_boundary.h"

namespace nexcommon {
namespace {

constexpr std::size_t kMacTextSize = 18;  // "XX:XX:XX:XX:XX:XX" + NUL

// The order is the index into the request table in interface_text (Address 0, Netmask 1, HwAddr
// 2), so the two must change together.
enum class IfQuery { Address, Netmask, HwAddr };

// One socket ioctl on ifname. 1 ok, -1 request failed, 0 no socket.
int query_interface(const char *ifname, unsigned long request, struct ifreq *ifr)
{
    // A new datagram socket serves each query; these ioctls need no bound socket.
    UniqueFd sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.get() < 0) return 0;
    // Zeroing first leaves the copied name NUL-terminated; a name of IFNAMSIZ bytes or more is
    // cut.
    memset(ifr, 0, sizeof *ifr);
    // The kernel's name field holds IFNAMSIZ bytes including the NUL.
    strncpy(ifr->ifr_name, ifname, sizeof ifr->ifr_name - 1);
    if (ioctl(sock.get(), request, ifr) < 0) return -1;
    return 1;
}

// out must hold 18 bytes; hex digits come out upper-case, so byte 0x1a prints as 1A.
void format_mac(const unsigned char *mac, char *out)
{
    snprintf(out, kMacTextSize, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
             mac[4], mac[5]);
}

// Returns 1 with out filled, 0 for a null argument or no socket, and -1 when the ioctl fails; out
// is written only on success.
int interface_text(const char *ifname, char *out, IfQuery what)
{
    if (!ifname || !out) return 0;
    static const unsigned long requests[] = {SIOCGIFADDR, SIOCGIFNETMASK, SIOCGIFHWADDR};
    struct ifreq ifr;
    int rc = query_interface(ifname, requests[static_cast<int>(what)], &ifr);
    if (rc != 1) return rc;
    if (what == IfQuery::HwAddr) {
        format_mac(reinterpret_cast<const unsigned char *>(ifr.ifr_hwaddr.sa_data), out);
    } else {
        const sockaddr *sa = what == IfQuery::Address ? &ifr.ifr_addr : &ifr.ifr_netmask;
        sockaddr_in sin;
        // The address is copied into a sockaddr_in rather than read through a cast of the sockaddr
        // field.
        memcpy(&sin, sa, sizeof sin);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text);
        strcpy(out, text);
    }
    return 1;
}

// dst needs strlen(src) + 1 bytes; each byte is read before it is written, so dst may be src.
// Bytes reach conv as unsigned char values, as tolower and toupper require.
void convert_case(const char *src, char *dst, int (*conv)(int))
{
    if (!src || !dst) return;
    std::size_t i = 0;
    for (; src[i]; ++i)
        dst[i] = static_cast<char>(conv(static_cast<unsigned char>(src[i])));
    dst[i] = '\0';
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

// Data lines of /proc/net/dev hold the name, padded on the left, up to a colon; after the two
// header lines, 1 is returned only for an exact match, so "eth0" does not match "eth0.1".
int getIfLiveComlib(const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!ifname) return 0;
        UniqueFile f = open_file("/proc/net/dev", "r");
        if (!f) return 0;
        char line[256];
        for (int header = 0; header < 2; ++header) {
            if (!read_line_cut(f.get(), line, sizeof line)) return 0;
        }
        while (read_line_cut(f.get(), line, sizeof line)) {
            char *name = line;
            while (*name == ' ' || (*name >= 9 && *name <= 13))
                ++name;
            char *colon = strchr(name, ':');
            if (!colon) continue;
            *colon = '\0';
            if (strcmp(name, ifname) == 0) return 1;
        }
        return 0;
    });
}

int getIfIpComlib(const char *ifname, char *out)
{
    return base::c_boundary<int>(
        -1, [&]() -> int { return interface_text(ifname, out, IfQuery::Address); });
}

int getIfMaskComlib(const char *ifname, char *out)
{
    return base::c_boundary<int>(
        -1, [&]() -> int { return interface_text(ifname, out, IfQuery::Netmask); });
}

int getIfMacComlib(const char *ifname, char *out)
{
    return base::c_boundary<int>(
        -1, [&]() -> int { return interface_text(ifname, out, IfQuery::HwAddr); });
}

// Unlike getIfMacComlib, this writes the six raw bytes and returns 1, or 0 on any failure.
int getIfNetMacComlib(const char *ifname, unsigned char *out)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!ifname || !out) return 0;
        struct ifreq ifr;
        if (query_interface(ifname, SIOCGIFHWADDR, &ifr) != 1) return 0;
        memcpy(out, ifr.ifr_hwaddr.sa_data, 6);
        return 1;
    });
}

int getDnsComlib(char *dns1, char *dns2, const char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!path) path = "/etc/resolv.conf";
        if (!dns1 || !dns2) return 0;
        // The buffers are cleared before the file is opened, so a missing file leaves both empty;
        // the result counts the servers found, 0 to 2, each up to 31 characters.
        dns1[0] = '\0';
        dns2[0] = '\0';
        UniqueFile f = open_file(path, "r");
        if (!f) return 0;
        int count = 0;
        char line[64];
        // Only lines that begin with nameserver count, and reading stops after the second one.
        while (count < 2 && read_line_cut(f.get(), line, sizeof line)) {
            if (strncmp(line, "nameserver", 10) != 0) continue;
            char server[32] = {};
            if (sscanf(line, "nameserver %31s", server) != 1) continue;
            strcpy(count == 0 ? dns1 : dns2, server);
            ++count;
        }
        return count;
    });
}

int getArpMacByIpComlib(const char *ip, char *mac)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!ip || !mac) return 0;
        UniqueFile f = open_file("/proc/net/arp", "r");
        if (!f) {
            perror("fopen /proc/net/arp");
            return 0;
        }
        char line[256];
        // The column header is no entry, even for a lookup of the word "IP".
        if (!read_line_cut(f.get(), line, sizeof line)) line[0] = '\0';
        while (read_line_cut(f.get(), line, sizeof line)) {
            char w[6][64] = {};
            // /proc/net/arp columns are IP address, HW type, Flags, HW address, Mask and Device,
            // so w[3] is the hardware address.
            if (sscanf(line, "%63s%63s%63s%63s%63s%63s", w[0], w[1], w[2], w[3], w[4], w[5]) < 4)
                continue;
            if (strcmp(w[0], ip) == 0) {
                copy_cut(mac, kMacTextSize, w[3]);
                return 1;
            }
        }
        // On a miss, out becomes an all-zero address text and 0 is returned.
        strcpy(mac, "00:00:00:00:00:00");
        return 0;
    });
}

// Each field is read as hex up to any one separator character. "00:11:22:33:44:55" fills six
// fields and gives 1; "00:11" reaches the end after two and gives 0, leaving the rest of out zero.
// Values above a byte keep their low 8 bits, so "1FF" gives 0xFF.
int etherAtoeComlib(const char *text, unsigned char *out)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!out) return 0;
        memset(out, 0, 6);
        if (!text) return 0;
        const char *p = text;
        int fields = 0;
        while (fields < 6) {
            char *end = nullptr;
            unsigned long value = strtoul(p, &end, 16);
            out[fields++] = static_cast<unsigned char>(value & 0xFF);
            if (*end == '\0') break;
            p = end + 1;  // whatever follows the number is the separator
        }
        return fields == 6 ? 1 : 0;
    });
}

char *etherEtoaComlib(const unsigned char *mac, char *out)
{
    // out is returned as given for a null mac and on failure alike.
    return base::c_boundary<char *>(out, [&]() -> char * {
        if (!mac || !out) return out;
        format_mac(mac, out);
        return out;
    });
}

void strToLowerComlib(const char *src, char *dst)
{
    base::c_boundary_void([&] { convert_case(src, dst, tolower); });
}

void strToUpperComlib(const char *src, char *dst)
{
    base::c_boundary_void([&] { convert_case(src, dst, toupper); });
}

int checkCpuEndianComlib(void)
{
    // Prints and returns 1 without examining the processor.
    return base::c_boundary<int>(1, [&]() -> int {
        puts("Big endian CPU");
        return 1;
    });
}

int checkBrNicComlib(const char *unused, const char *ifname)
{
    return base::c_boundary<int>(0, [&]() -> int {
        (void)unused;
        if (!ifname) return 0;
        char listing[128];
        // strstr matches ifname anywhere in the captured listing, so a bridge or port whose name
        // merely contains it also counts; only what doShellComlib puts in 128 bytes is searched.
        if (doShellComlib("brctl show", listing, sizeof listing) < 0) return 0;
        return strstr(listing, ifname) ? 1 : 0;
    });
}

int checkUsbPlugComlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        const char *path = "/proc/bus/usb/devices";
        UniqueFile f = open_file(path, "r");
        if (!f) {
            printf("open %s error\n", path);
            return 0;
        }
        char line[1023];
        while (read_line_cut(f.get(), line, sizeof line)) {
            // T: lines carry each device's tree level; Lev=00 is a root hub, so a nonzero level
            // means a device attached below one.
            if (line[0] != 'T') continue;
            const char *lev = strstr(line, "Lev=");
            if (lev && atoi(lev + 4) != 0) return 1;
        }
        return 0;
    });
}

}  // extern "C"
