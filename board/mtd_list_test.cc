// The partition list by each name-matching rule.
#include "mtd_list.h"

#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

using board::MtdNameMatch;

TEST(MtdList, EachRuleMatchesItsOwnWay)
{
    board_testing::PartitionImages images;
    images.add("partition-table", 0x10000);
    images.add("art", 0x20000, 0x1000);
    struct Case {
        const char *name;
        MtdNameMatch match;
        int number;  // -1: no match
    } cases[] = {
        {"art", MtdNameMatch::kName, 1},  // the whole name, quotes aside
        {"\"art\"", MtdNameMatch::kName, -1},
        {"art", MtdNameMatch::kLineContains, 0},    // "partition-table" holds "art"
        {"\"art\"", MtdNameMatch::kNameColumn, 1},  // the column as printed
        {"art", MtdNameMatch::kNameColumn, -1},
        {"kernel", MtdNameMatch::kLineContains, -1},
    };
    for (const Case &c : cases) {
        auto found = board::find_mtd(c.name, c.match, 80);
        EXPECT_EQ(found ? found->number : -1, c.number) << c.name;
    }
    auto art = board::find_mtd("art", MtdNameMatch::kName, 80);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->size, 0x20000u);
    EXPECT_EQ(art->erase_size, 0x1000u);
}

}  // namespace
