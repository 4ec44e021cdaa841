/*
 * Reads the first kArtImageSize bytes of the art partition into memory, overwrites the four MAC
 * slots in that copy, and writes the copy back at offset 0. Callers read, place, then write, and
 * an empty vector from the read means there is nothing to place or write.
 */
#include "art_image.h"

#include "flash_access.h"
#include "mtd_partition.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>

namespace macwriter {

std::vector<uint8_t> read_art_image()
{
    flash::UniqueFd fd = flash::open_partition("art", O_RDONLY);
    if (!fd.valid()) {
        std::fputs("Could not open mtd device\n", stderr);
        return {};
    }
    std::vector<uint8_t> image(kArtImageSize, 0);
    // Any short read counts as failure, so a partition smaller than the image gives no image.
    if (flash::read_at(fd.get(), image.data(), image.size(), 0) !=
        static_cast<long>(kArtImageSize)) {
        std::fputs("Reading from mtd failed\n", stderr);
        return {};
    }
    return image;
}

void place_addresses(std::vector<uint8_t> &image, const std::array<Mac, 4> &macs)
{
    for (size_t k = 0; k < macs.size(); ++k)
        std::copy(macs[k].begin(), macs[k].end(), image.begin() + kMacOffsets[k]);
}

bool write_art_image(const std::vector<uint8_t> &image)
{
    // A negative result from write_range is reported as false.
    return flash::write_range("art", image.data(), 0, static_cast<uint32_t>(image.size())) >= 0;
}

}  // namespace macwriter
