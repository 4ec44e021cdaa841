// Reads and erase-aware writes of byte ranges of a named partition, with the
// library's messages on standard error.
#pragma once
#include <cstdint>

namespace flash {

// Count read (may be short), or -1.
int read_range(const char *name, void *buffer, uint32_t offset, uint32_t length);

// Byte count of the last block written (the erase size), 0 for length 0,
// or -1. Blocks written before a failure stay written.
int write_range(const char *name, const void *data, uint32_t offset, uint32_t length);

// The same on a partition the caller opened read-write.
int write_range_at(int fd, const void *data, uint32_t offset, uint32_t length);

}  // namespace flash
