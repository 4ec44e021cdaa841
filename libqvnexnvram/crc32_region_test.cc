// The library's constant pieces: CRC-32 and the flash region table.
#include <gtest/gtest.h>

#include <cstring>

#include "nvram.h"
#include "nvram_crc32.h"

namespace {

// The nine digits; the terminating NUL in the array is never passed in.
const unsigned char kDigits[] = "123456789";

TEST(Crc32, GivesTheStandardCheckValue)
{
    EXPECT_EQ(crc32(0, kDigits, 9), 0xCBF43926u);
    // A zero length returns the starting value unchanged, whether it is 0 or 0x12345678.
    EXPECT_EQ(crc32(0, kDigits, 0), 0u);
    EXPECT_EQ(crc32(0x12345678u, kDigits, 0), 0x12345678u);
    const unsigned char a[] = "a";
    EXPECT_EQ(crc32(0, a, 1), 0xE8B7BE43u);
}

// Passing the CRC of a prefix as the start value for the rest gives the CRC of the whole, for
// every cut from 0 to len.
TEST(Crc32, ChainedPiecesGiveTheCrcOfTheWhole)
{
    // Lengths around the eight-byte pass, split at every place.
    unsigned char data[37];
    for (unsigned i = 0; i < sizeof data; ++i)
        data[i] = static_cast<unsigned char>(i * 37 + 11);
    for (unsigned len : {7u, 8u, 9u, 16u, 17u, 37u}) {
        unsigned whole = crc32(0, data, len);
        for (unsigned cut = 0; cut <= len; ++cut)
            EXPECT_EQ(crc32(crc32(0, data, cut), data + cut, len - cut), whole)
                << len << "/" << cut;
    }
}

TEST(FlashRegions, KnownRegionsAndNothingElse)
{
    struct Region {
        int index, offset, size;
    } regions[] = {
        {0, 0x2000, 0x4000}, {1, 0x6000, 0x2000}, {2, 0x8000, 0x2000}, {3, 0xA000, 0x5000}};
    for (const Region &r : regions) {
        EXPECT_EQ(getNvramOffset(r.index), r.offset) << r.index;
        EXPECT_EQ(getNvramBlockSize(r.index), r.size) << r.index;
    }
    // Indexes 4 and above, and negative ones, give 0 for both the offset and the size.
    for (int index : {4, -1, 1 << 30}) {
        EXPECT_EQ(getNvramOffset(index), 0) << index;
        EXPECT_EQ(getNvramBlockSize(index), 0) << index;
    }
}

}  // namespace
