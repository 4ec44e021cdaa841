// The version record file and the clock texts.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace nexcommon_test;

namespace {

TEST(Versions, RecordAndReadBack)
{
    unlink(COMLIB_VERSION_FILE);
    EXPECT_STREQ("Unkown version", getSoftVersionComlib());
    EXPECT_STREQ("Unkown version", getHardwareVersionComlib());

    testing::internal::CaptureStdout();
    EXPECT_EQ(1, recordInfoVersionFileComlib());
    const std::string record =
        "SOFT_WARE_VERSION brisk-new-v28-p2\nLANGUAGE_INFO cn\nHW_VERSION QCA953x-V1.0\n"
        "SVN_VERSION 386\nBUILD_TIME Jul 29 2023 13:32:27\n";
    EXPECT_EQ(record + "Big endian CPU\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(record, read_file(COMLIB_VERSION_FILE));
    EXPECT_STREQ("brisk-new-v28-p2", getSoftVersionComlib());
    EXPECT_STREQ("QCA953x-V1.0", getHardwareVersionComlib());
    EXPECT_STREQ("Jul 29 2023 13:32:27", getBuildTimeComlib());
}

TEST(Versions, ValuesAreCutAndKeptWhenTheKeyIsMissing)
{
    write_file(COMLIB_VERSION_FILE,
               "HW_VERSION abc\nSOFT_WARE_VERSION " + std::string(40, 'v') + "\n");
    EXPECT_STREQ("abc", getHardwareVersionComlib());
    EXPECT_EQ(std::string(31, 'v'), getSoftVersionComlib());

    write_file(COMLIB_VERSION_FILE, "LANGUAGE_INFO cn\n");
    EXPECT_STREQ("abc", getHardwareVersionComlib());  // last value stays
    write_file(COMLIB_VERSION_FILE, "HW_VERSION\n");
    EXPECT_STREQ("", getHardwareVersionComlib());
    unlink(COMLIB_VERSION_FILE);
}

TEST(Clock, TextForms)
{
    char now[20];
    getCurTimeComlib(now);
    EXPECT_TRUE(has_shape(now, "9999-99-99 99:99:99")) << now;
    EXPECT_GT(getUpTimeComlib(), 0u);
    char up[64];
    getSysUptimeComlib(up);
    unsigned h = 0, m = 0, sec = 0;
    char tail = 0;
    EXPECT_TRUE(sscanf(up, "%u hour, %u min, %u sec%c", &h, &m, &sec, &tail) == 3 ||
                sscanf(up, "%u min, %u sec%c", &m, &sec, &tail) == 2 ||
                sscanf(up, "%u sec%c", &sec, &tail) == 1)
        << up;
}

}  // namespace
