#include "login_throttle.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

time_t now_s;
time_t test_clock()
{
    return now_s;
}

class LoginThrottleTest : public ::testing::Test {
protected:
    void SetUp() override { now_s = 1000; }
    bool locked(const char *address) { return t.attempt(address).locked; }
    void fail_times(const char *address, int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_FALSE(locked(address)) << i;
            t.failed(address);
        }
    }
    LoginThrottle t{test_clock};
};

TEST_F(LoginThrottleTest, FiveFailuresLockForThirtySeconds)
{
    fail_times("10.0.0.1", 4);
    EXPECT_FALSE(locked("10.0.0.1"));
    t.failed("10.0.0.1");
    LoginThrottle::Lockout l = t.attempt("10.0.0.1");
    EXPECT_TRUE(l.locked);
    EXPECT_TRUE(l.first);
    EXPECT_FALSE(locked("10.0.0.2"));  // others are not affected
}

TEST_F(LoginThrottleTest, AttemptsWhileLockedDoubleTheLockoutUpTo15Minutes)
{
    fail_times("10.0.0.1", 5);  // locked until 1030
    now_s = 1029;
    LoginThrottle::Lockout l = t.attempt("10.0.0.1");
    EXPECT_TRUE(l.locked && l.first);
    EXPECT_EQ(l.seconds, 60);  // until 1089
    std::vector<time_t> lengths;
    for (int i = 0; i < 6; ++i) {
        l = t.attempt("10.0.0.1");
        EXPECT_TRUE(l.locked);
        EXPECT_FALSE(l.first);  // logged once per lockout
        lengths.push_back(l.seconds);
    }
    EXPECT_EQ(lengths, (std::vector<time_t>{120, 240, 480, 900, 900, 900}));
    now_s += 899;
    EXPECT_TRUE(locked("10.0.0.1"));  // and that attempt restarted the 900 s
    now_s += 899;
    EXPECT_TRUE(locked("10.0.0.1"));
    now_s += 900;
    EXPECT_FALSE(locked("10.0.0.1"));
}

TEST_F(LoginThrottleTest, LockoutPassesAndFurtherFailuresLockAgainLonger)
{
    fail_times("10.0.0.1", 5);
    now_s = 1029;
    EXPECT_TRUE(locked("10.0.0.1"));  // 60 s from 1029
    now_s = 1089;
    EXPECT_FALSE(locked("10.0.0.1"));
    t.failed("10.0.0.1");  // still no right password: locked again for 120 s
    now_s += 119;
    LoginThrottle::Lockout l = t.attempt("10.0.0.1");  // and this attempt doubles it
    EXPECT_TRUE(l.locked);
    EXPECT_TRUE(l.first);  // a new lockout is logged again
    EXPECT_EQ(l.seconds, 240);
}

TEST_F(LoginThrottleTest, SuccessClearsTheCount)
{
    fail_times("10.0.0.1", 4);
    t.succeeded("10.0.0.1");
    EXPECT_EQ(t.size(), 0u);
    fail_times("10.0.0.1", 4);  // four more are free again
    EXPECT_FALSE(locked("10.0.0.1"));
    fail_times("10.0.0.1", 1);
    EXPECT_TRUE(locked("10.0.0.1"));
}

TEST_F(LoginThrottleTest, TableKeepsThe64MostRecentlyFailedAddresses)
{
    fail_times("10.0.1.0", 5);  // locked
    for (int i = 1; i <= 63; ++i)
        t.failed("10.0.1." + std::to_string(i));
    EXPECT_EQ(t.size(), 64u);
    EXPECT_TRUE(locked("10.0.1.0"));  // this refused attempt counts as its latest failure
    t.failed("10.0.2.0");             // drops the least recently failed: 10.0.1.1
    EXPECT_EQ(t.size(), 64u);
    EXPECT_TRUE(locked("10.0.1.0"));
    fail_times("10.0.1.1", 4);  // starts from nothing
    EXPECT_FALSE(locked("10.0.1.1"));
    for (int i = 0; i < 1000; ++i)
        t.failed("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    EXPECT_EQ(t.size(), 64u);
}

// Rotating addresses: 64 one-off failures must not push a locked address out.
TEST_F(LoginThrottleTest, RotatingAddressesNeverEndALockout)
{
    fail_times("10.0.1.0", 5);
    for (int i = 1; i <= 64; ++i) {
        ASSERT_FALSE(locked(("10.0.3." + std::to_string(i)).c_str())) << i;
        t.failed("10.0.3." + std::to_string(i));
    }
    EXPECT_EQ(t.size(), 64u);
    EXPECT_TRUE(locked("10.0.1.0"));
    fail_times("10.0.3.1", 4);  // the least recently failed unlocked one went
}

TEST_F(LoginThrottleTest, TableFullOfLockoutsRefusesNewAddressesUntilOneEnds)
{
    for (int i = 0; i < 64; ++i)
        fail_times(("10.0.4." + std::to_string(i)).c_str(), 5);  // 64 lockouts, 30 s each
    LoginThrottle::Lockout l = t.attempt("10.0.5.1");
    EXPECT_TRUE(l.locked);
    EXPECT_TRUE(l.first);
    EXPECT_EQ(l.seconds, 30);
    l = t.attempt("10.0.5.2");
    EXPECT_TRUE(l.locked);
    EXPECT_FALSE(l.first);  // logged once while the table stays full
    t.failed("10.0.5.3");   // a failure that came past anyway is not counted
    EXPECT_EQ(t.size(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(locked(("10.0.4." + std::to_string(i)).c_str())) << i;
    now_s += 30 * 64 * 2;  // every lockout (now doubled) has ended
    EXPECT_FALSE(locked("10.0.5.1"));
    t.failed("10.0.5.1");
    EXPECT_EQ(t.size(), 64u);
}

}  // namespace
}  // namespace webapid
