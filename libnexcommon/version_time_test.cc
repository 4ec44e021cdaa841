// Setting the date. The clock itself is never touched: this binary defines
// settimeofday, which takes the place of the C library's for the code under
// test, and records the requested instant.
#include "nexcommon.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>

namespace {
int g_calls = 0;
struct timeval g_requested = {};
bool g_fail = false;
}  // namespace

extern "C" int settimeofday(const struct timeval *tv, const struct timezone *) noexcept
{
    ++g_calls;
    if (tv) g_requested = *tv;
    if (g_fail) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

namespace {

class SetSystemTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = 0;
        g_fail = false;
        setenv("TZ", "CST-8", 1);  // a board in Shanghai: local midnight is 16:00 UTC
        tzset();
    }
};

TEST_F(SetSystemTime, LocalMidnightWithRollOver)
{
    struct Case {
        const char *date;
        int year, month, day;  // the local day the clock is set to
    } cases[] = {
        {"2024-02-30", 2024, 3, 1},  // leap year
        {"2023-02-30", 2023, 3, 2},
        {"2016-6-6", 2016, 6, 6},
        {"2020-13-01", 2021, 1, 1},  // month 13 is January of the next year
    };
    for (const Case &c : cases) {
        struct tm day = {};
        day.tm_year = c.year - 1900;
        day.tm_mon = c.month - 1;
        day.tm_mday = c.day;
        const time_t utc = timegm(&day) - 8 * 3600;
        g_calls = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, setSystemTimeComlib(c.date)) << c.date;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(1, g_calls);
        EXPECT_EQ(utc, g_requested.tv_sec) << c.date;
        EXPECT_EQ(0, g_requested.tv_usec);
    }
}

TEST_F(SetSystemTime, BadTextAndRefusedClock)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, setSystemTimeComlib("2024/02/01"));
    EXPECT_EQ("2024, 0, 0\nwrong format of setSystemTimeComlib\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(-1, setSystemTimeComlib(nullptr));
    EXPECT_EQ(0, g_calls);

    g_fail = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, setSystemTimeComlib("2024-03-01"));
    EXPECT_EQ("2024, 3, 1\nsettimeofday error\n", testing::internal::GetCapturedStdout());
}

}  // namespace
