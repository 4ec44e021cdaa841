// Delimited lists, name=value files and resolver files.
#include "nexcommon.h"
#include "value_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// size is passed as the buffer length without going over the real 16 bytes. A null field means the
// output must stay "untouched".
struct NthCase {
    const char *list;
    int n;
    int size;
    int rc;
    const char *field;
};

TEST(GetNthValueSafe, PicksCutsAndRejects)
{
    const NthCase cases[] = {
        {"a;b;c", 0, 16, 0, "a"}, {"a;b;c", 2, 16, 0, "c"},       {"a;b;c", 3, 16, -1, nullptr},
        {"a;;c", 1, 16, 0, ""},   {"abcdefgh;x", 0, 4, 0, "abc"},  // cut to size-1, still success
        {"", 0, 16, 0, ""},       {"a;b", -1, 16, -1, nullptr},   {"a;b", 0, 0, -1, nullptr},
        {"a;b;", 2, 16, 0, ""},
    };
    for (const NthCase &c : cases) {
        // out is refilled for each case so that unchanged output can be checked on failure.
        char out[16] = "untouched";
        EXPECT_EQ(c.rc, getNthValueSafeComlib(c.n, c.list, ';', out, c.size))
            << c.list << " n=" << c.n;
        if (c.field)
            EXPECT_STREQ(c.field, out) << c.list << " n=" << c.n;
        else
            EXPECT_STREQ("untouched", out);
    }
    char out[8];
    EXPECT_EQ(-1, getNthValueSafeComlib(0, nullptr, ';', out, sizeof out));
    EXPECT_EQ(-1, getNthValueSafeComlib(0, "a", ';', nullptr, 8));
}

TEST(DeleteNthValueMulti, RemovesFieldsAndTheirSeparators)
{
    struct Case {
        const char *list;
        std::initializer_list<int> del;
        const char *left;
    } cases[] = {
        {"a;b;c;d", {0, 1}, "c;d"}, {"a;b;c;d", {3}, "a;b;c"}, {"a", {0}, ""},
        {"a;b;c;d", {1, 3}, "a;c"}, {"a;;c", {0}, ";c"},       {"a;b", {0, 1}, ""},
        {"a;b;c", {2, 1}, "a;b"},  // out of order: 1 is never met once 2 is passed
        {"a;b;c", {5}, "a;b;c"},
    };
    for (const Case &c : cases) {
        // Each list is copied into a writable buffer because the function rewrites it in place.
        char list[32];
        snprintf(list, sizeof list, "%s", c.list);
        EXPECT_EQ(0, deleteNthValueMultiComlib(std::data(c.del), static_cast<int>(c.del.size()),
                                               list, ';'));
        EXPECT_STREQ(c.left, list) << c.list;
    }
    char list[] = "a;b";
    const int none[] = {0};
    // A count of 0 returns before the list is touched.
    EXPECT_EQ(0, deleteNthValueMultiComlib(none, 0, list, ';'));
    EXPECT_STREQ("a;b", list);
}

// Each line is given without its newline, as getValueFromUbusComlib passes it after stripping.
TEST(UbusMemberValue, LinesOfPrettyPrintedJson)
{
    struct Case {
        const char *line;
        const char *key;
        std::optional<std::string> value;
    } cases[] = {
        {"\t\"nexthop\": \"10.0.0.1\",", "nexthop", "10.0.0.1"},
        {"\t\"uptime\": 3605,", "uptime", "3605"},
        {"\t\"up\": true,", "up", "true"},
        {"\t\"empty\": \"\",", "empty", ""},
        {"\t\"uptime\": 3605", "uptime", std::nullopt},  // last member
        {"\t\"nexthop\": \"10.0.0.1\",", "absent", std::nullopt},
        {"\t\"dns\": \"a,b\",", "dns", "\"a"},  // the first comma ends it
        {"\"k\",", "\"k\"", ""},                // nothing after the key
        {"\"k\",", "k", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value, nexcommon::ubus_member_value(c.line, c.key)) << c.line;
    }
}

// Each test gets a fresh directory under TMPDIR, or /tmp when TMPDIR is unset or empty. mkdtemp
// fills in the X's in dir_ in place.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *base = getenv("TMPDIR");
        dir_ = std::string(base && *base ? base : "/tmp") + "/nexcommon-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir_.data()));
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::string write(const char *name, const std::string &content)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << content;
        return path;
    }
    std::string dir_;
};

using ReadValueByName = TempDir;

TEST_F(ReadValueByName, FirstLineContainingTheNameWins)
{
    std::string path =
        write("conf", "sshport=22\nport=80\nnoequals port\nlong=" + std::string(400, 'x') + "\n");
    char value[256] = {};
    EXPECT_EQ(1, readValueByNameComlib("port", value, path.c_str()));
    EXPECT_STREQ("22", value);
    // A matching line without '=' is no match; an over-long line is cut.
    EXPECT_EQ(0, readValueByNameComlib("noequals", value, path.c_str()));
    EXPECT_EQ(1, readValueByNameComlib("long", value, path.c_str()));
    // The 256-byte line buffer holds 255 characters. Removing the 5 characters of "long=" leaves
    // 250.
    EXPECT_EQ(255u - 5u, strlen(value));
    EXPECT_EQ(0, readValueByNameComlib("absent", value, path.c_str()));
    EXPECT_EQ(0, readValueByNameComlib("port", value, (dir_ + "/missing").c_str()));
}

using GetDns = TempDir;

// Only the first two nameserver lines count. Comment lines and other keywords are skipped.
TEST_F(GetDns, FirstTwoServersOnly)
{
    char d1[32] = "x", d2[32] = "y";
    std::string three = write("three",
                              "# resolver\nnameserver 10.0.0.1\nsearch lan\n"
                              "nameserver 10.0.0.2\nnameserver 10.0.0.3\n");
    EXPECT_EQ(2, getDnsComlib(d1, d2, three.c_str()));
    EXPECT_STREQ("10.0.0.1", d1);
    EXPECT_STREQ("10.0.0.2", d2);

    std::string commented = write("commented", "#nameserver 8.8.8.8\n");
    // When nothing is found, both outputs are cleared to empty strings, not left as they were.
    EXPECT_EQ(0, getDnsComlib(d1, d2, commented.c_str()));
    EXPECT_STREQ("", d1);
    EXPECT_STREQ("", d2);

    std::string one = write("one", "nameserver fe80::1:2:3:4:5:6:7:8:9:aa:bb:cc:dd:ee:ff:00\n");
    EXPECT_EQ(1, getDnsComlib(d1, d2, one.c_str()));
    EXPECT_EQ(31u, strlen(d1));  // cut to the 32-byte scratch buffer

    strcpy(d1, "x");
    // A file that does not exist returns 0 and still clears the outputs.
    EXPECT_EQ(0, getDnsComlib(d1, d2, (dir_ + "/missing").c_str()));
    EXPECT_STREQ("", d1);
}

}  // namespace
