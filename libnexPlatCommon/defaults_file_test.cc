#include "defaults_file.h"

#include <gtest/gtest.h>

namespace defaults = platform::defaults;

namespace {

TEST(DefaultsFile, HeaderAndIgnoredLines)
{
    EXPECT_TRUE(defaults::is_header("Default\n"));
    EXPECT_TRUE(defaults::is_header("Default\r\n"));
    for (const char *no : {"Default", "Defaults\n", "default\n", " Default\n", "Default \n"})
        EXPECT_FALSE(defaults::is_header(no)) << no;

    for (const char *yes : {"\n", "\r\n", "# comment\n", "#x=1\n"})
        EXPECT_TRUE(defaults::is_ignored(yes)) << yes;
    for (const char *no : {"", " # not first\n", "a=b\n"})
        EXPECT_FALSE(defaults::is_ignored(no)) << no;
}

struct EntryCase {
    const char *line, *name, *value;
};

TEST(DefaultsFile, EntryCutsNameAndValue)
{
    const EntryCase cases[] = {
        {"SSID1=home\n", "SSID1", "home"},
        {"SSID1=home\r\n", "SSID1", "home"},  // CRLF: no carriage return kept
        {"wanMode=dhcp", "wanMode", "dhcp"},  // last line without a line end
        {"DDNS=\n", "DDNS", ""},              // empty value
        {"DDNS=", "DDNS", ""},
        {"key=a=b==c\n", "key", "a=b==c"},     // further "=" belong to the value
        {"x=with\rcr inside\n", "x", "with"},  // the first CR ends the value
        {"=orphan\n", "", "orphan"},
    };
    for (const auto &c : cases) {
        defaults::Entry e;
        ASSERT_TRUE(defaults::parse_entry(c.line, e)) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.value, c.value) << c.line;
    }
    defaults::Entry e;
    EXPECT_FALSE(defaults::parse_entry("HostName\n", e));
}

}  // namespace
