/*
 * Table-driven tests of the checks in input_check.cc. Each case pairs an input with the expected
 * result and prints the input when it fails, with "null" standing for nullptr. Each table covers
 * the boundaries of its check: lengths, field values, masks and the reserved addresses.
 */
#include "input_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace webapid {
namespace {

TEST(CheckIpv4, Cases)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"192.168.1.1", 0},     {"10.20.30.", 0},         {"0.0.0.0", 0},
        {"255.255.255.255", 0}, {"01.02.03.04", 0},       {"1.2.3", -1},
        {"256.1.1.1", -1},      {".1.2.3", -1},           {"1.2.3.4.5", -1},
        {"1.2.3.a", -1},        {"1.2.3.4 ", -1},         {"1.2.3", -1},
        {"1111.1.1.1", -1},     {"1.1.1.1111111111", -1}, {"", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_ipv4(c.text), c.result) << (c.text ? c.text : "null");
}

TEST(CheckMac, Cases)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"00:1a:2B:3c:4D:5e", 0},
        {"FF:FF:FF:FF:FF:FF", 0},
        {"00-1a-2b-3c-4d-5e", -1},
        {"00:1a:2B:3c:4D:5e:", -1},
        {"00:1a:2B:3c:4D:5", -1},
        {"00:1g:2B:3c:4D:5e", -1},
        {"001a2B3c4D5e", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_mac(c.text), c.result) << (c.text ? c.text : "null");
}

TEST(CheckHostIpv4, RefusesAddressesThatCutTheDeviceOff)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"192.168.1.1", 0},      {"10.0.0.2", 0},   {"1.0.0.0", 0},      {"223.255.255.254", 0},
        {"240.0.0.1", 0},        {"10.20.30.", -1}, {"10..30.4", -1},    {"0.0.0.0", -1},
        {"255.255.255.255", -1}, {"127.0.0.1", -1}, {"127.255.1.9", -1}, {"224.0.0.1", -1},
        {"239.1.2.3", -1},       {"256.1.1.1", -1}, {"1.2.3", -1},       {"", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_host_ipv4(c.text), c.result) << (c.text ? c.text : "null");
}

TEST(CheckNetmask, ContiguousAndNonZero)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"255.255.255.0", 0},   {"255.255.255.255", 0}, {"128.0.0.0", 0},    {"255.255.254.0", 0},
        {"255.255.255.252", 0}, {"0.0.0.0", -1},        {"255.0.255.0", -1}, {"255.255.255.1", -1},
        {"0.255.255.255", -1},  {"255.255.255.", -1},   {"255.255.0.", -1},  {"255.255.256.0", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_netmask(c.text), c.result) << (c.text ? c.text : "null");
}

TEST(CheckOwnSubnet, RefusesSubnetsThatLeaveNoRoomOrAddressesTheSubnetReserves)
{
    struct Case {
        const char *ip, *mask;
        int result;
    } cases[] = {
        {"192.168.1.1", "255.255.255.0", 0},
        {"10.0.0.1", "255.255.255.252", 0},  // /30: the longest mask with two devices
        {"10.0.0.2", "255.255.255.252", 0},
        {"172.16.5.0", "255.255.0.0", 0},        // ends in .0 but not the network address
        {"192.168.1.1", "255.255.255.254", -1},  // /31
        {"192.168.1.1", "255.255.255.255", -1},  // /32
        {"192.168.1.0", "255.255.255.0", -1},    // network address
        {"192.168.1.255", "255.255.255.0", -1},  // broadcast address
        {"10.0.0.3", "255.255.255.252", -1},
        {"10.0.0.4", "255.255.255.252", -1},
        {"172.16.255.255", "255.255.0.0", -1},
        {"192.168.1.1", "255.0.255.0", -1},  // the older rules still hold
        {"127.0.0.1", "255.0.0.0", -1},
        {"192.168.1.1", nullptr, -1},
        {nullptr, "255.255.255.0", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_own_subnet(c.ip, c.mask), c.result)
            << (c.ip ? c.ip : "null") << "/" << (c.mask ? c.mask : "null");
}

TEST(CheckGateway, InsideTheSubnetAndNotTheAddressItself)
{
    struct Case {
        const char *gw;
        int result;
    } cases[] = {
        {"10.1.2.1", 0}, {"10.1.2.254", 0}, {"10.1.3.1", -1},  {"10.1.2.20", -1},
        {"8.8.8.8", -1}, {"10.1.2.", -1},   {"127.0.0.1", -1}, {nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_gateway("10.1.2.20", "255.255.255.0", c.gw), c.result)
            << (c.gw ? c.gw : "null");
}

TEST(SubnetsOverlap, EitherContainingTheOtherOverlaps)
{
    struct Case {
        const char *ip1, *mask1, *ip2, *mask2;
        bool overlap;
    } cases[] = {
        {"192.168.1.1", "255.255.255.0", "192.168.1.200", "255.255.255.0", true},
        {"192.168.1.1", "255.255.255.0", "192.168.2.1", "255.255.255.0", false},
        {"192.168.1.1", "255.255.0.0", "192.168.77.5", "255.255.255.0", true},  // wide over narrow
        {"192.168.77.5", "255.255.255.252", "192.168.1.1", "255.255.0.0", true},  // narrow in wide
        {"10.0.0.1", "255.255.255.252", "10.0.0.5", "255.255.255.252", false},    // neighbours
        {"192.168.1.1", "255.255.255.0", " ", " ", false},                        // nothing stored
        {"192.168.1.1", "255.255.255.0", "192.168.1.9", "255.0.255.0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(subnets_overlap(c.ip1, c.mask1, c.ip2, c.mask2), c.overlap)
            << c.ip1 << "/" << c.mask1 << " " << c.ip2 << "/" << c.mask2;
}

TEST(CheckMtu, NumberFrom576To1500InSevenCharacters)
{
    struct Case {
        const char *text;
        int result;
    } cases[] = {
        {"576", 0},
        {"1500", 0},
        {"1480", 0},
        {"0001500", 0},
        {"575", -1},
        {"1501", -1},
        {"00001500", -1},
        {"1500 ", -1},
        {"+1500", -1},
        {"15a0", -1},
        {"", -1},
        {nullptr, -1},
        {"99999999999999999999", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_mtu(c.text), c.result) << (c.text ? c.text : "null");
}

TEST(DecimalWithin, Cases)
{
    struct Case {
        const char *text;
        bool ok;
    } cases[] = {
        {"0", true},    {"1", true},    {"01", true},          {"2", false},     {"", false},
        {"-1", false},  {"+1", false},  {" 1", false},         {"1 ", false},    {"1'", false},
        {"1\n", false}, {"0x1", false}, {"1234567890", false}, {nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decimal_within(c.text, 0, 1), c.ok) << (c.text ? c.text : "null");
    EXPECT_TRUE(decimal_within("999999999", 0, 999999999));
}

TEST(Channels, TwentyMegahertzChannelsOfEachBand)
{
    std::vector<int> two, five;
    // Scanning from -1 to 200 covers negative, zero and out-of-band numbers. The 5 GHz list shows
    // the step from multiples of 4 to 149, 153 and onward.
    for (int c = -1; c <= 200; ++c) {
        if (channel_2g(c)) two.push_back(c);
        if (channel_5g(c)) five.push_back(c);
    }
    EXPECT_EQ(two, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(five,
              (std::vector<int>{36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
                                120, 124, 128, 132, 136, 140, 144, 149, 153, 157, 161, 165}));
}

}  // namespace
}  // namespace webapid
