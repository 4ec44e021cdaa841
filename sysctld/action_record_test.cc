/*
 * Tests the action record file: a message written by record_action comes back byte for byte from
 * recorded_action, malformed contents read as no record, and clear_action removes the file and may
 * run again with nothing to remove. Each fixture test works in a fresh directory under TMPDIR or
 * /tmp that TearDown removes. A separate test pins which types is_system_action accepts.
 */
#include "action_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "action_plan.h"

namespace sysctld {
namespace {

class ActionRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/sysctldtest.XXXXXX";
        // mkdtemp rewrites the XXXXXX suffix in place, hence the writable tmpl.data().
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        dir_ = tmpl;
        path_ = dir_ + "/sysctld.action";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string &content) { std::ofstream(path_, std::ios::binary) << content; }

    std::string dir_, path_;
};

comlibMsg_t message(int32_t type, const std::string &text = "")
{
    // Zeroing the whole struct first lets the round trip's memcmp cover the unused text bytes too.
    comlibMsg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = type;
    std::memcpy(msg.text, text.data(), text.size());
    return msg;
}

TEST_F(ActionRecord, RoundTripThenClear)
{
    EXPECT_FALSE(recorded_action(path_));  // none yet
    // 255 bytes: the most text that fits with room for its terminating NUL.
    const std::string longest(COMLIB_MSG_TEXT_SIZE - 1, 'z');
    for (const comlibMsg_t &msg :
         {message(200), message(802, "CST-8"), message(802, "two\nlines \"'$x"),
          message(802, longest), message(811)}) {
        ASSERT_EQ(0, record_action(path_, msg));
        const auto got = recorded_action(path_);
        ASSERT_TRUE(got) << msg.type;
        EXPECT_EQ(0, std::memcmp(&msg, &*got, sizeof msg)) << msg.type << " " << msg.text;
    }
    clear_action(path_);
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_FALSE(recorded_action(path_));
    clear_action(path_);  // nothing to clear
}

// Only a whole record of a system action is carried out again.
TEST_F(ActionRecord, WhatIsNoRecord)
{
    // 256 bytes, one more than a record may hold.
    const std::string too_long(COMLIB_MSG_TEXT_SIZE, 'z');
    // Covers no line end, no number, unknown types, 4294967496 (2^32 + 200, outside int32_t), a
    // leading space, trailing junk and a NUL inside the text.
    for (const std::string &content :
         {std::string(""), std::string("200"), std::string("\n"), std::string("abc\n"),
          std::string("999\n"), std::string("0\n"), std::string("-200\n"),
          std::string("4294967496\n"), std::string(" 200\n"), std::string("200x\n"),
          std::string("802\nCST\0-8", 9), "802\n" + too_long}) {
        write(content);
        EXPECT_FALSE(recorded_action(path_)) << content;
    }
}

TEST(SystemActions, KnownTypes)
{
    for (int type : {103, 200, 300, 301, 302, 303, 401, 402, 800, 802, 809, 810, 811, 812})
        EXPECT_TRUE(is_system_action(type)) << type;
    for (int type : {0, -103, 1, 102, 104, 304, 400, 403, 799, 813, 999, 200 + (1 << 16)})
        EXPECT_FALSE(is_system_action(type)) << type;
}

}  // namespace
}  // namespace sysctld
