// Which waiting connection gives way when the daemon is at its connection cap.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace webapid {

// peers: the peer address of every incomplete connection (request still
// arriving), oldest first. Returns the index of the one to close: the oldest
// connection of the address that holds the most of them (on a tie, the address
// whose oldest connection is older), so that neither idle clients nor one
// flooding address can lock the others out. peers must not be empty.
size_t pick_eviction(const std::vector<std::string_view> &peers);

}  // namespace webapid
