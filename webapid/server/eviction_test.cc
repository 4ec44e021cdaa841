#include "eviction.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(Eviction, OldestConnectionOfTheBusiestAddress)
{
    struct Case {
        std::vector<std::string_view> peers;  // oldest first
        size_t victim;
    } cases[] = {
        {{"10.0.0.1"}, 0},
        // One address floods: its oldest goes, not the older lone client.
        {{"10.0.0.1", "10.0.0.9", "10.0.0.9", "10.0.0.9"}, 1},
        {{"10.0.0.9", "10.0.0.1", "10.0.0.9", "10.0.0.2", "10.0.0.9"}, 0},
        // A tie goes to the address whose oldest connection is older.
        {{"10.0.0.1", "10.0.0.2", "10.0.0.2", "10.0.0.1"}, 0},
        {{"10.0.0.3", "10.0.0.2", "10.0.0.1", "10.0.0.1", "10.0.0.2"}, 1},
        // Every address alone: plain oldest first.
        {{"10.0.0.4", "10.0.0.3", "10.0.0.2"}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pick_eviction(c.peers), c.victim) << c.peers.size();
}

}  // namespace
}  // namespace webapid
