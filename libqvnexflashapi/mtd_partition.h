// Raw MTD partitions by name, through the board seam.
#pragma once
#include "unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace flash {

// Device number of the first "/proc/mtd" line "mtdN: SIZE ERASE "NAME""
// whose name column is exactly `name`. The partition list is read in 80-byte
// pieces as the kernel's lines are short. Matching the whole name (not a
// substring of the line) keeps "art" from picking e.g. a "partition-table".
std::optional<int> findPartition(const char *name);

// Opens the partition's node, "/dev/mtd/N" first, then "/dev/mtdN".
UniqueFd openPartition(const char *name, int flags);

struct Geometry {
    uint32_t size;
    uint32_t eraseSize;  // never 0
};

// MEMGETINFO; nullopt on failure or a zero erase size.
std::optional<Geometry> geometry(int fd);

// pread/pwrite until done; retry on EINTR. Read returns the count read
// (short at the end of the device) or -1; write returns true when complete.
long readAt(int fd, void *buf, size_t len, uint64_t offset);
bool writeAt(int fd, const void *buf, size_t len, uint64_t offset);

}  // namespace flash
