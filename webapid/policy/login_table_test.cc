#include "login_table.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(LoginTable, AddRefreshAndExpiry)
{
    LoginTable t;
    t.sweep(1000);
    EXPECT_EQ(t.refresh("192.168.1.2"), -1);
    EXPECT_EQ(t.add("192.168.1.2"), 0);
    EXPECT_EQ(t.add("192.168.1.2"), 0);  // refreshed, not duplicated
    EXPECT_EQ(t.size(), 1u);
    t.sweep(1000 + 60);
    EXPECT_EQ(t.refresh("192.168.1.2"), 0);  // last seen = 1060
    for (time_t now = 1060; now <= 1060 + LoginTable::kTimeout; now += 50)
        t.sweep(now);
    EXPECT_EQ(t.size(), 1u);  // exactly the timeout: still there
    t.sweep(1060 + LoginTable::kTimeout + 1);
    EXPECT_EQ(t.size(), 0u);
}

TEST(LoginTable, LongGapBetweenSweepsExpiresNobody)
{
    LoginTable t;
    t.sweep(1000);
    t.add("10.0.0.1");
    t.sweep(1000 + LoginTable::kTimeout + 500);  // clock jumped far ahead
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.refresh("10.0.0.1"), 0);
}

TEST(LoginTable, AddressesAreCutTo15Characters)
{
    LoginTable t;
    t.sweep(5);
    const char *v6 = "fe80::1234:5678:9abc";
    t.add(v6);
    t.add(v6);
    EXPECT_EQ(t.size(), 2u);       // the cut copy never equals the full address
    EXPECT_EQ(t.refresh(v6), -1);  // so such a client is never logged in
    EXPECT_EQ(t.refresh("fe80::1234:5678"), 0);
    t.clear();
    EXPECT_EQ(t.size(), 0u);
}

TEST(LoginTable, AddressesThatCanNeverBeLoggedIn)
{
    struct Case {
        const char *address;
        bool admitted;
    } cases[] =
        {
            {"192.168.1.5", true}, {"255.255.255.255", true}, {nullptr, false},
            {"", false},           {"127.0.0.1", false},      {"fe80::1234:5678:9abc", false},
            {"127.0.0.10", true},  // only the front end's own address is excluded
        };
    for (const Case &c : cases)
        EXPECT_EQ(LoginTable::admits(c.address), c.admitted) << (c.address ? c.address : "null");
}

}  // namespace
}  // namespace webapid
