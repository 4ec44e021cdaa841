// The time-zone table: lookups by name and index, and the rows whose rules the
// web interface depends on.
#include "nexcommon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The rows include the first and last index (0 and 423), half-hour and 45-minute offsets, numeric
// <...> zone names and southern-hemisphere rules.
TEST(TimeZone, TellingRows)
{
    struct Row {
        int index;
        const char *name;
        const char *tz;
    } rows[] = {
        {0, "Africa/Abidjan", "GMT0"},
        {13, "Africa/Casablanca", "WET0WEST,M3.5.0,M10.5.0/3"},
        {133, "America/Los Angeles", "PST8PDT,M3.2.0,M11.1.0"},
        {152, "America/New York", "EST5EDT,M3.2.0,M11.1.0"},
        {176, "America/Santiago", "<-04>4<-03>,M8.2.6/24,M5.2.6/24"},
        {182, "America/St Johns", "NST3:30NDT,M3.2.0,M11.1.0"},
        {208, "Antarctica/Troll", "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3"},
        {239, "Asia/Hong Kong", "HKT-8"},
        {248, "Asia/Kathmandu", "<+0545>-5:45"},
        {250, "Asia/Kolkata", "IST-5:30"},
        {274, "Asia/Shanghai", "CST-8"},
        {280, "Asia/Tehran", "<+0330>-3:30<+0430>,J80/0,J264/0"},
        {303, "Australia/Adelaide", "ACST-9:30ACDT,M10.1.0,M4.1.0/3"},
        {311, "Australia/Lord Howe", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
        {314, "Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {320, "Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {328, "Europe/Dublin", "GMT0IST,M3.5.0/1,M10.5.0"},
        {340, "Europe/London", "GMT0BST,M3.5.0/1,M10.5.0"},
        {347, "Europe/Moscow", "MSK-3"},
        {389, "Pacific/Chatham", "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45"},
        {423, "Pacific/Wallis", "<+12>-12"},
    };
    for (const Row &r : rows) {
        char tz[128] = {};
        // A name lookup returns the zone's index and fills in its rule. The index lookup returns 0
        // on success and must give back the same name and rule.
        EXPECT_EQ(r.index, getSysZoneComlib(r.name, tz)) << r.name;
        EXPECT_STREQ(r.tz, tz) << r.name;
        char name[64] = {}, tz2[128] = {};
        ASSERT_EQ(0, getSysZoneByIndexComlib(r.index, name, tz2));
        EXPECT_STREQ(r.name, name);
        EXPECT_STREQ(r.tz, tz2);
    }
}

// 98 distinct TZ strings occur in the table; Namibia's rule with summer time is
// one of them.
TEST(TimeZone, DistinctRules)
{
    // Collects every rule across all COMLIB_TZ_COUNT indexes. The set keeps each distinct string
    // once.
    std::set<std::string> rules;
    for (int i = 0; i < COMLIB_TZ_COUNT; ++i) {
        char name[64], tz[128];
        ASSERT_EQ(0, getSysZoneByIndexComlib(i, name, tz));
        rules.insert(tz);
    }
    EXPECT_EQ(98u, rules.size());
    char tz[128] = {};
    EXPECT_EQ(51, getSysZoneComlib("Africa/Windhoek", tz));
    EXPECT_STREQ("WAT-1WAST,M9.1.0,M4.1.0", tz);
}

TEST(TimeZone, UnknownNamesAndIndexes)
{
    // Names not found return 5000 and leave tz unchanged. Out-of-range indexes, including 424 (one
    // past the last), -1 and 5000, return 1 and leave both buffers unchanged.
    char tz[128] = "untouched";
    EXPECT_EQ(5000, getSysZoneComlib("America/New_York", tz));  // database spelling
    EXPECT_EQ(5000, getSysZoneComlib("asia/shanghai", tz));     // case matters
    EXPECT_EQ(5000, getSysZoneComlib("UTC", tz));
    EXPECT_STREQ("untouched", tz);

    char name[64] = "n";
    for (int index : {424, -1, 5000}) {
        EXPECT_EQ(1, getSysZoneByIndexComlib(index, name, tz)) << index;
    }
    EXPECT_STREQ("n", name);
    EXPECT_STREQ("untouched", tz);
}

TEST(TimeZone, TableIsOrderedAndFitsTheCallersBuffers)
{
    std::string previous;
    for (int i = 0; i < COMLIB_TZ_COUNT; ++i) {
        char name[64], tz[128];
        ASSERT_EQ(0, getSysZoneByIndexComlib(i, name, tz));
        // Strictly ascending names also prove that no name appears twice.
        EXPECT_LT(previous, name) << i;  // ASCII order: name lookups are unambiguous
        EXPECT_EQ(nullptr, strchr(name, '_')) << name;
        EXPECT_LT(strlen(tz), 64u) << name;
        // tz is reused as scratch here. The check is that each name found by index leads back to
        // the same index.
        EXPECT_EQ(i, getSysZoneComlib(name, tz));
        previous = name;
    }
}

}  // namespace
