#include "eviction.h"

#include <unordered_map>

namespace webapid {

size_t pick_eviction(const std::vector<std::string_view> &peers)
{
    struct Tally {
        size_t count = 0;
        size_t oldest = 0;  // index of the address's oldest connection
    };
    std::unordered_map<std::string_view, Tally> tallies;
    tallies.reserve(peers.size());
    size_t best = 0, best_count = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
        Tally &t = tallies[peers[i]];
        if (t.count++ == 0) t.oldest = i;
        // Strictly more, or as many with an older first connection.
        if (t.count > best_count || (t.count == best_count && t.oldest < best)) {
            best_count = t.count;
            best = t.oldest;
        }
    }
    return best;
}

}  // namespace webapid
