#include "flash_access.h"

#include "board.h"
#include "mtd_partition.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <mtd/mtd-user.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace flash {

namespace {

// The range checks both calls share. offset + length is summed in 64 bits:
// a 32-bit sum could wrap and let a range past the end through.
bool range_fits(const Geometry &g, uint32_t offset, uint32_t length, const char *too_many)
{
    if (g.size < length) {
        std::fprintf(stderr, too_many, static_cast<int>(length), static_cast<int>(g.size));
        return false;
    }
    if (g.size < offset || g.size < uint64_t{offset} + length) {
        std::fprintf(stderr, "The from %d or the len %d is to large > size: %d",
                     static_cast<int>(offset), static_cast<int>(length), static_cast<int>(g.size));
        return false;
    }
    return true;
}

bool erase_block(int fd, uint32_t start, uint32_t length)
{
    erase_info_user req{start, length};
    if (board_mtd_ioctl(fd, MEMERASE, &req) != 0) {
        std::fputs("Erasing mtd failed\n", stderr);
        return false;
    }
    return true;
}

bool write_block(int fd, const void *data, uint32_t length, uint32_t offset)
{
    if (!write_at(fd, data, length, offset)) {
        std::fputs("Writing to mtd failed\n", stderr);
        return false;
    }
    return true;
}

// Merges data into the block that holds offset: read, patch, erase, write.
// Returns the bytes taken from data, or 0 on failure.
uint32_t patch_block(int fd, uint32_t erase_size, const uint8_t *data, uint32_t offset,
                     uint32_t remaining)
{
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[erase_size]);
    if (!block) {
        std::fputs("Not enough memory\n", stderr);
        return 0;
    }
    uint32_t start = offset - offset % erase_size;
    uint32_t within = offset - start;
    // A short read would write unknown bytes back over the block.
    if (read_at(fd, block.get(), erase_size, start) != static_cast<long>(erase_size)) {
        std::fputs("Reading from mtd failed\n", stderr);
        return 0;
    }
    uint32_t taken = std::min(erase_size - within, remaining);
    std::memcpy(block.get() + within, data, taken);
    if (!erase_block(fd, start, erase_size) || !write_block(fd, block.get(), erase_size, start))
        return 0;
    return taken;
}

}  // namespace

int read_range(const char *name, void *buffer, uint32_t offset, uint32_t length)
{
    UniqueFd fd = open_partition(name, O_RDONLY);
    if (!fd.valid()) {
        std::fputs("Could not open mtd device\n", stderr);
        return -1;
    }
    auto g = geometry(fd.get());
    if (!g) {
        std::fputs("Could not get mtd device info\n", stderr);
        return -1;
    }
    if (!range_fits(*g, offset, length, "Too many bytes - %d > %d bytes\n")) return -1;
    long got = read_at(fd.get(), buffer, length, offset);
    if (got < 0) {
        std::fputs("Reading from mtd failed\n", stderr);
        return -1;
    }
    return static_cast<int>(got);
}

int write_range(const char *name, const void *data, uint32_t offset, uint32_t length)
{
    UniqueFd fd = open_partition(name, O_RDWR | O_SYNC);
    if (!fd.valid()) {
        std::fputs("Could not open mtd device\n", stderr);
        return -1;
    }
    return write_range_at(fd.get(), data, offset, length);
}

int write_range_at(int fd, const void *data, uint32_t offset, uint32_t length)
{
    auto g = geometry(fd);
    if (!g) {
        std::fputs("Could not get mtd device info\n", stderr);
        return -1;
    }
    if (!range_fits(*g, offset, length, "Too many bytes: %d > %d bytes\n")) return -1;

    const uint32_t n = g->erase_size;
    auto *p = static_cast<const uint8_t *>(data);
    int last = 0;
    // A range that starts inside a block first completes that block; from
    // then on the offset is aligned and whole blocks go straight from data
    // until a tail shorter than a block is merged into its block.
    while (length > 0) {
        uint32_t step;
        if (length % n == 0 && offset % n == 0) {
            if (!erase_block(fd, offset, n) || !write_block(fd, p, n, offset)) return -1;
            step = n;
        } else {
            step = patch_block(fd, n, p, offset, length);
            if (step == 0) return -1;
        }
        last = static_cast<int>(n);
        p += step;
        offset += step;
        length -= step;
    }
    return last;
}

}  // namespace flash
