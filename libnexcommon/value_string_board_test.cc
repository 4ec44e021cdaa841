// Values picked out of command output and the modem information files.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

using namespace nexcommon_test;

namespace {

// The printf command prints a small pretty-printed object: a string, a number, an empty string and
// finally a member with no comma after it.
TEST(UbusValue, MembersFollowedByAComma)
{
    // What "ubus call" prints: one member per line.
    const char *cmd =
        "printf '{\\n\\t\"nexthop\": \"10.0.0.1\",\\n\\t\"uptime\": 3605,\\n"
        "\\t\"empty\": \"\",\\n\\t\"up\": true\\n}\\n'";
    char value[512] = {};
    EXPECT_EQ(1, getValueFromUbusComlib(cmd, "nexthop", value));
    EXPECT_STREQ("10.0.0.1", value);
    EXPECT_EQ(1, getValueFromUbusComlib(cmd, "uptime", value));
    EXPECT_STREQ("3605", value);
    EXPECT_EQ(1, getValueFromUbusComlib(cmd, "empty", value));
    EXPECT_STREQ("", value);
    strcpy(value, "kept");
    // A member that is not followed by a comma returns 0. Neither miss changes value.
    EXPECT_EQ(0, getValueFromUbusComlib(cmd, "\"up\"", value));  // last member: no comma
    EXPECT_EQ(0, getValueFromUbusComlib(cmd, "absent", value));
    EXPECT_STREQ("kept", value);
}

TEST(ModemInfo, OneLineFiles)
{
    EXPECT_EQ(0, File_Set_Modem_Info("nextest", "long U9300C\nsecond line\n"));
    char buf[64] = "untouched";
    // Only the first line comes back, with its newline. The 5-byte buffer holds just "long".
    EXPECT_NE(0, File_Get_Modem_Info("nextest", buf, sizeof buf));
    EXPECT_STREQ("long U9300C\n", buf);
    char small[5];
    EXPECT_NE(0, File_Get_Modem_Info("nextest", small, sizeof small));
    EXPECT_STREQ("long", small);

    // Setting null text empties the file, and reading an empty file returns 0 with an empty
    // buffer.
    EXPECT_EQ(0, File_Set_Modem_Info("nextest", nullptr));  // emptied
    EXPECT_EQ(0, File_Get_Modem_Info("nextest", buf, sizeof buf));
    EXPECT_STREQ("", buf);

    strcpy(buf, "untouched");
    // A file that does not exist returns -1 and leaves the buffer unchanged.
    EXPECT_EQ(-1, File_Get_Modem_Info("missing", buf, sizeof buf));
    EXPECT_STREQ("untouched", buf);
    const std::string long_name(50, 'n');  // "/var/usbmodem/" + 50 > 63
    EXPECT_EQ(-1, File_Set_Modem_Info(long_name.c_str(), "x"));
    EXPECT_EQ(-1, File_Get_Modem_Info(long_name.c_str(), buf, sizeof buf));
    // Removes the file the test created in the real modem directory.
    unlink("/var/usbmodem/nextest");
}

}  // namespace
