#include "dhcp_rules.h"

#include <gtest/gtest.h>

#include "input_check.h"

namespace webapid::dhcp {
namespace {

// Dereferences the result unchecked, so callers pass only an address and netmask that subnet_of
// accepts.
Subnet lan(const char *ip, const char *mask)
{
    return *subnet_of(ip, mask);
}

std::string text(const std::optional<Pool> &pool)
{
    if (!pool) return "none";
    return address_text(pool->first) + "-" + address_text(pool->last);
}

// Rejected here: a mask whose ones are not contiguous, an address missing its last part, and
// either pointer null.
TEST(SubnetOf, NeedsAnAddressAndANetmask)
{
    EXPECT_TRUE(subnet_of("192.168.1.1", "255.255.255.0"));
    EXPECT_FALSE(subnet_of("192.168.1.1", "255.0.255.0"));
    EXPECT_FALSE(subnet_of("192.168.1.", "255.255.255.0"));
    EXPECT_FALSE(subnet_of(nullptr, "255.255.255.0"));
    EXPECT_FALSE(subnet_of("192.168.1.1", nullptr));
}

// The pool follows the LAN address: the same start and limit in another
// subnet are that subnet's addresses, cut before its broadcast address.
TEST(ServedPool, FollowsTheSubnetAsTheServerComputesIt)
{
    struct Case {
        const char *ip, *mask, *start, *limit, *pool;
    } cases[] = {
        {"192.168.1.1", "255.255.255.0", "100", "150", "192.168.1.100-192.168.1.249"},
        {"10.8.0.1", "255.255.255.0", "100", "150", "10.8.0.100-10.8.0.249"},
        {"10.8.0.1", "255.255.0.0", "100", "150", "10.8.0.100-10.8.0.249"},
        {"10.8.0.1", "255.255.0.0", "300", "2", "10.8.1.44-10.8.1.45"},
        {"192.168.1.1", "255.255.255.0", "200", "150", "192.168.1.200-192.168.1.254"},
        {"192.168.1.1", "255.255.255.0", "254", "1", "192.168.1.254-192.168.1.254"},
        {"192.168.1.1", "255.255.255.0", "255", "1", "none"},  // the broadcast address
        {"192.168.1.1", "255.255.255.128", "100", "150", "192.168.1.100-192.168.1.126"},
        {"192.168.1.1", "255.255.255.240", "100", "150", "none"},
        {"192.168.1.1", "255.255.255.0", "0", "10", "none"},  // the network address
        {"192.168.1.1", "255.255.255.0", "100", "0", "none"},
        {"192.168.1.1", "255.255.255.0", "x", "150", "none"},
        {"192.168.1.1", "255.255.255.0", "100", "", "none"},
        {"192.168.1.1", "255.255.255.0", "-5", "150", "none"},
        {"192.168.1.1", "255.255.255.0", nullptr, "150", "none"},
        {"255.255.255.1", "255.255.255.0", "100", "9999999", "255.255.255.100-255.255.255.254"},
        {"10.0.0.1", "255.0.0.0", "9999999", "9999999", "10.152.150.127-10.255.255.254"},
        {"10.0.0.1", "255.0.0.0", "10000000", "1", "none"},  // would not read back
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(served_pool(lan(c.ip, c.mask), c.start, c.limit)), c.pool)
            << c.ip << "/" << c.mask << " " << (c.start ? c.start : "null") << "+" << c.limit;
}

TEST(PoolFits, InsideTheSubnetWithoutTheRouter)
{
    // Rows: a router at .150 lies inside .100 to .249; start 300 in a /24 ends beyond the
    // broadcast; "0100" is accepted while a trailing blank or a leading '+' is refused; limit
    // 4294967295 exceeds the 7-digit bound before any sum is formed.
    struct Case {
        const char *ip, *mask, *start, *limit;
        bool fits;
    } cases[] = {
        {"192.168.1.1", "255.255.255.0", "100", "150", true},
        {"192.168.1.1", "255.255.255.0", "2", "253", true},   // .2 to .254
        {"192.168.1.1", "255.255.255.0", "2", "254", false},  // up to the broadcast
        {"192.168.1.1", "255.255.255.0", "1", "10", false},   // the router's own
        {"192.168.1.150", "255.255.255.0", "100", "150", false},
        {"192.168.1.254", "255.255.255.0", "1", "253", true},  // .1 to .253
        {"192.168.1.1", "255.255.255.0", "0", "10", false},    // the network address
        {"192.168.1.1", "255.255.255.0", "100", "0", false},
        {"192.168.1.1", "255.255.255.0", "300", "1", false},
        {"192.168.1.1", "255.255.255.0", "100", "9999999", false},
        {"192.168.1.1", "255.255.255.0", "0100", "10", true},
        {"192.168.1.1", "255.255.255.0", "100 ", "10", false},
        {"192.168.1.1", "255.255.255.0", "+100", "10", false},
        {"192.168.1.1", "255.255.255.0", "", "10", false},
        {"192.168.1.1", "255.255.255.0", "100", nullptr, false},
        {"10.0.0.1", "255.0.0.0", "100", "9999999", true},
        {"10.0.0.1", "255.0.0.0", "10000000", "1", false},
        {"255.255.255.1", "255.255.255.0", "100", "4294967295", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pool_fits(lan(c.ip, c.mask), c.start, c.limit), c.fits)
            << c.ip << "/" << c.mask << " " << c.start << "+" << (c.limit ? c.limit : "null");
}

TEST(Reservable, AHostOfTheSubnetOtherThanTheRouter)
{
    const Subnet home = lan("192.168.1.1", "255.255.255.0");
    struct Case {
        const char *ip;
        bool ok;
    } cases[] = {
        {"192.168.1.50", true},   {"192.168.1.254", true}, {"192.168.1.2", true},
        {"192.168.1.1", false},    // the router
        {"192.168.1.0", false},    // network
        {"192.168.1.255", false},  // broadcast
        {"192.168.2.50", false},  {"10.0.0.5", false},     {"192.168.1.", false},
        {"192.168.1.256", false}, {"192.168.1.5 ", false}, {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reservable(home, c.ip), c.ok) << (c.ip ? c.ip : "null");
    // In a /16 an address ending in .255 is an ordinary host, because the broadcast is
    // 10.1.255.255.
    EXPECT_TRUE(reservable(lan("10.1.0.1", "255.255.0.0"), "10.1.7.255"));
}

TEST(ValidHostName, OneLabel)
{
    // 63 and 64 characters bracket kHostNameMax.
    const std::string longest(63, 'a');
    const std::string too_long(64, 'a');
    // Besides length and hyphen placement, the rows refuse blanks, dots, underscores, quotes and
    // UTF-8 letters, since only ASCII letters, digits and '-' pass.
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {
        {"printer", true},
        {"Living-Room-TV", true},
        {"x", true},
        {"42", true},
        {longest.c_str(), true},
        {too_long.c_str(), false},
        {"", false},
        {"-tv", false},
        {"tv-", false},
        {"my tv", false},
        {"tv.lan", false},
        {"tv_1", false},
        {"tv'1", false},
        {"t\xc3\xa9l\xc3\xa9", false},
        {nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valid_host_name(c.name), c.ok) << (c.name ? c.name : "null");
}

TEST(ParseLeases, ReadsTheServersFile)
{
    // The rows cover a named lease, one without end or name, one expired at now 500, a duid line,
    // an IPv6 lease, bad MAC, IPv4 and expiry fields, a line of two words, an empty line, and a
    // last line with tabs, doubled blanks and no newline.
    const char *file =
        "1000 a4:5e:60:3c:11:0a 192.168.1.100 MacBook-Air 01:a4:5e:60:3c:11:0a\n"
        "0 28:6c:07:52:8e:41 192.168.1.101 * *\n"          // no end, no name
        "500 b8:27:eb:9d:40:17 192.168.1.110 old 01:b8\n"  // ended
        "duid 00:01:00:01:2a:2b:2c:2d:00:aa:bb:cc:dd:ee\n"
        "2000 1234567 fd00::5 phone 00:01\n"  // IPv6
        "2000 zz:27:eb:9d:40:17 192.168.1.111 bad *\n"
        "2000 b8:27:eb:9d:40:18 192.168.1 bad *\n"
        "x b8:27:eb:9d:40:19 192.168.1.112 bad *\n"
        "-5 b8:27:eb:9d:40:19 192.168.1.112 bad *\n"
        "2000 b8:27:eb:9d:40:1a\n"
        "\n"
        "  1600\tF4:F5:D8:02:6B:C3  192.168.1.123 tv";  // blanks, no line end
    // At now 500 the lease expiring at 500 has ended, so only the first, second and last lines
    // remain.
    const std::vector<Lease> leases = parse_leases(file, 500, 100);
    ASSERT_EQ(leases.size(), 3u);
    EXPECT_EQ(leases[0].remaining, 500);
    EXPECT_EQ(leases[0].mac, "a4:5e:60:3c:11:0a");
    EXPECT_EQ(leases[0].ip, "192.168.1.100");
    EXPECT_EQ(leases[0].name, "MacBook-Air");
    EXPECT_EQ(leases[1].remaining, -1);
    EXPECT_EQ(leases[1].name, "");
    EXPECT_EQ(leases[2].mac, "F4:F5:D8:02:6B:C3");
    EXPECT_EQ(leases[2].remaining, 1100);
    // A max of 2 stops after the first two kept leases.
    EXPECT_EQ(parse_leases(file, 500, 2).size(), 2u);
    EXPECT_TRUE(parse_leases("", 0, 10).empty());
}

}  // namespace
}  // namespace webapid::dhcp
