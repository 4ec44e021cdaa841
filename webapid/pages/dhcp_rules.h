// The LAN's DHCP service as the pages see it: the pool the server hands out,
// where a pool or a reserved address may lie, and the server's lease file.
// Plain functions of text and numbers, tested without a board.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webapid::dhcp {

// The router's address on the LAN and its subnet.
struct Subnet {
    uint32_t address = 0;
    uint32_t mask = 0;
    uint32_t network() const { return address & mask; }
    uint32_t broadcast() const { return network() | ~mask; }
    bool contains(uint32_t a) const { return (a & mask) == network(); }
};

// ip/mask as a subnet; nullopt unless ip reads as an address and mask as a
// netmask.
std::optional<Subnet> subnet_of(const char *ip, const char *mask);

// Addresses first..last, both included.
struct Pool {
    uint32_t first = 0;
    uint32_t last = 0;
};

// The pool the DHCP server hands out for the stored start and limit (the
// first address's offset from the network address and the number of
// addresses), computed as the server computes it: the end is cut at the last
// address before the broadcast address. nullopt when start or limit is not a
// decimal number of at most 7 digits or limit is 0, or the pool would start
// outside the subnet's hosts: the server then serves no pool.
std::optional<Pool> served_pool(const Subnet &lan, const char *start, const char *limit);

// A pool the owner sets: start and limit are decimal numbers from 1 of at most
// 7 digits (what the page's 8-byte read buffer shows whole), every address of
// the pool is a host address of the subnet (neither the network nor the
// broadcast address) and the router's own address is not one of them.
bool pool_fits(const Subnet &lan, const char *start, const char *limit);

// An address that may be reserved for a device: a host address of the subnet
// other than the router's own.
bool reservable(const Subnet &lan, const char *ip);

// Longest host name of a reservation (one DNS label).
inline constexpr size_t kHostNameMax = 63;

// A reservation's name, which the DHCP server also answers for in DNS: one
// label of 1 to kHostNameMax letters, digits and '-', neither first nor last.
bool valid_host_name(const char *name);

// One lease of the DHCP server.
struct Lease {
    long remaining = 0;  // seconds until it ends; -1 for a lease that never ends
    std::string mac;     // as the server wrote it
    std::string ip;
    std::string name;  // the name the client sent, "" when none
};

// The IPv4 leases of the lease file text ("EXPIRY MAC IP NAME CLIENT-ID" per
// line, EXPIRY 0 for a lease without end, NAME "*" for none) that have not
// ended at now, in file order and at most max of them. Lines of other kinds
// (IPv6 leases, the server's DUID) and malformed ones are skipped.
std::vector<Lease> parse_leases(std::string_view text, time_t now, size_t max);

}  // namespace webapid::dhcp
