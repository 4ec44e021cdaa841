// Raw MTD partitions by name, through the board seam.
#pragma once
#include "eintr.h"
#include "unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace flash {

using base::UniqueFd;

// Device number of the first "/proc/mtd" line "mtdN: SIZE ERASE "NAME""
// whose name column is exactly `name`. The partition list is read in 80-byte
// pieces as the kernel's lines are short. Matching the whole name (not a
// substring of the line) keeps "art" from picking e.g. a "partition-table".
std::optional<int> find_partition(const char *name);

// Opens the partition's node, "/dev/mtd/N" first, then "/dev/mtdN".
UniqueFd open_partition(const char *name, int flags);

struct Geometry {
    uint32_t size;
    uint32_t erase_size;  // never 0
};

// MEMGETINFO; nullopt on failure or a zero erase size.
std::optional<Geometry> geometry(int fd);

using base::read_at;
using base::write_at;

}  // namespace flash
