#include "defaults_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

// The whole file read from memory: entries handed over, or where it stops.
struct FileResult {
    defaults::ReadStatus status;
    std::string entries;  // "name=value;" each
    std::string bad;
};

FileResult readText(std::string text)
{
    FileResult r{};
    FILE *f = fmemopen(text.data(), text.size(), "r");
    r.status = defaults::read_file(
        f, [&](const defaults::Entry &e) { r.entries += e.name + "=" + e.value + ";"; }, r.bad);
    std::fclose(f);
    return r;
}

TEST(DefaultsFile, ReadsWholeFile)
{
    using S = defaults::ReadStatus;
    const std::string longest(1022, 'x');  // with its line end the buffer is full
    const std::string too_long(1023, 'x');
    const struct {
        std::string text;
        S status;
        const char *entries, *bad;
    } cases[] = {
        {"junk\n#c\nDefault\na=1\n\n#x=2\r\nb=2\r\n", S::kOk, "a=1;b=2;", ""},
        {"Default\n", S::kOk, "", ""},
        {"", S::kNoHeader, "", ""},
        {"Default", S::kNoHeader, "", ""},
        {"Default\na=1\nnoequals\nb=2\n", S::kBadLine, "a=1;", "noequals\n"},
        {"Default\nk=" + longest.substr(2) + "\n", S::kOk, nullptr, ""},
        {"Default\nk=" + longest.substr(2), S::kOk, nullptr, ""},  // last line, no line end
        // A line too long for the buffer is malformed; none of its pieces is
        // read as a line of its own, before the header or after it.
        {"Default\na=1\n" + too_long + "=tail\nb=2\n", S::kBadLine, "a=1;", nullptr},
        {"#" + too_long.substr(0, 1021) + "Default\nDefault\na=1\n", S::kNoHeader, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        FileResult r = readText(c.text);
        EXPECT_EQ(r.status, c.status);
        if (c.entries) {
            EXPECT_EQ(r.entries, c.entries);
        }
        if (c.bad) {
            EXPECT_EQ(r.bad, c.bad);
        }
    }
    FileResult r = readText("Default\n" + too_long + "\n");
    EXPECT_EQ(r.bad, too_long);
}

}  // namespace
