/*
 * Table-driven tests of check_ipv4 and check_mac, each case pairing a text, or null, with the
 * expected 0 or -1.
 */
#include "input_check.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(CheckIpv4, Cases)
{
    // Leading zeros and an empty last field pass; "1111.1.1.1" fails on a field of 1111, and
    // "1.1.1.1111111111" fails on its 16-character length before any field is summed.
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
    // A trailing colon fails at the 18th character, a short text at its NUL, and hyphens at the
    // first separator position.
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

}  // namespace
}  // namespace webapid
