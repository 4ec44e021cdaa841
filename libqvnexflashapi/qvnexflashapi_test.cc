/*
 * Drives the exported read and write calls against partition images built by the board fixture.
 * The tests check that a write changes exactly the requested range of one partition and returns
 * the erase size. They also check that out-of-range requests fail with the library's exact
 * messages, that names match whole, and that an allocation failure gives -1. Every image starts as
 * the fixture's pattern, so bytes a call must not touch are compared against that pattern.
 */
#include "qvnexflashapi.h"

#include "board_fixture.h"
#include "fail_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using board_testing::PartitionImages;

namespace {

// Writes to images added without an erase size return this value, so it is the fixture's default
// erase size.
constexpr uint32_t kBlock = 0x10000;

// Bytes seed, seed+3, seed+6 and so on, wrapping at 256; for example seed 0x5A gives 0x5A, 0x5D,
// 0x60.
std::vector<uint8_t> bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 3);
    return v;
}

// Image after writing data at offset: the untouched pattern elsewhere.
std::vector<uint8_t> expected(uint32_t size, uint32_t offset, const std::vector<uint8_t> &data)
{
    auto image = PartitionImages::pattern(size);
    std::copy(data.begin(), data.end(), image.begin() + offset);
    return image;
}

struct WriteCase {
    const char *what;
    uint32_t offset, length;
};

TEST(FlashWrite, ChangesExactlyTheRange)
{
    // Offset 4 with length 0x10000 is a whole-block length at an unaligned offset. The first block
    // is patched with 0xFFFC bytes, then the remaining 4 bytes are patched into the next block.
    const WriteCase cases[] = {
        {"6 bytes inside the first block", 4, 6},
        {"two whole blocks", 0x10000, 2 * kBlock},
        {"one and a half blocks from 0", 0, kBlock + kBlock / 2},
        {"across a block boundary", kBlock - 3, 10},
        {"whole-block length at an unaligned offset", 4, kBlock},
        {"up to the very end", 4 * kBlock - 6, 6},
    };
    for (const auto &c : cases) {
        PartitionImages images;
        images.add("u-boot", kBlock);
        int n = images.add("Factory", 4 * kBlock);
        auto data = bytes(c.length, 0x5A);
        EXPECT_EQ(qvnex_flash_write("Factory", data.data(), c.offset, c.length),
                  static_cast<int>(kBlock))
            << c.what;
        EXPECT_EQ(images.read(n), expected(4 * kBlock, c.offset, data)) << c.what;
        // Partition 0, u-boot, keeps its pattern, so the write never leaves the named partition.
        EXPECT_EQ(images.read(0), PartitionImages::pattern(kBlock)) << c.what;
    }
}

TEST(FlashWrite, ZeroLengthWritesNothing)
{
    PartitionImages images;
    int n = images.add("Factory", kBlock);
    uint8_t b = 0;
    // A length of 0 skips the write loop and returns 0, even at offset 4.
    EXPECT_EQ(qvnex_flash_write("Factory", &b, 4, 0), 0);
    EXPECT_EQ(images.read(n), PartitionImages::pattern(kBlock));
}

TEST(FlashWrite, RefusesRangesOutsideThePartition)
{
    PartitionImages images;
    int n = images.add("art", kBlock);
    std::vector<uint8_t> data(2 * kBlock, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qvnex_flash_write("art", data.data(), 0, 2 * kBlock), -1);
    // 0xFFFE plus 4 is 0x10002, which is past the 0x10000-byte partition.
    EXPECT_EQ(qvnex_flash_write("art", data.data(), kBlock - 2, 4), -1);
    // offset + length wraps in 32 bits: still outside.
    EXPECT_EQ(qvnex_flash_write("art", data.data(), 0xFFFFFFF0u, 0x20), -1);
    // The range message has no newline, so consecutive messages run together.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Too many bytes: 131072 > 65536 bytes\n"
              "The from 65534 or the len 4 is to large > size: 65536"
              "The from -16 or the len 32 is to large > size: 65536");
    EXPECT_EQ(images.read(n), PartitionImages::pattern(kBlock));
}

TEST(FlashRead, ReadsRangesAndRefusesOthers)
{
    PartitionImages images;
    images.add("art", kBlock);
    auto image = PartitionImages::pattern(kBlock);
    uint8_t buf[6] = {};
    EXPECT_EQ(qvnex_flash_read("art", buf, 4, 6), 6);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), std::vector<uint8_t>(&image[4], &image[10]));

    std::vector<uint8_t> big(2 * kBlock);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qvnex_flash_read("art", big.data(), 0, 2 * kBlock), -1);
    EXPECT_EQ(qvnex_flash_read("art", buf, kBlock - 3, 6), -1);
    // An unknown partition and a null name both fail at the open step with the same message.
    EXPECT_EQ(qvnex_flash_read("Factory", buf, 0, 6), -1);
    EXPECT_EQ(qvnex_flash_read(nullptr, buf, 0, 6), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Too many bytes - 131072 > 65536 bytes\n"
              "The from 65533 or the len 6 is to large > size: 65536"
              "Could not open mtd device\n"
              "Could not open mtd device\n");
}

TEST(FlashPartitionName, MatchesTheWholeName)
{
    PartitionImages images;
    // Partition 0's name contains "art"; the write to "art" must leave it untouched.
    images.add("partition-table", kBlock);  // contains "art"
    int art = images.add("art", kBlock, kBlock, /*subdir=*/true);
    uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(qvnex_flash_write("art", mac, 0, 6), static_cast<int>(kBlock));
    EXPECT_EQ(images.read(art), expected(kBlock, 0, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(images.read(0), PartitionImages::pattern(kBlock));
}

TEST(FlashWrite, SmallEraseBlocks)
{
    // 4 KiB sectors: a 0x3000-byte write at 0x800 patches two blocks and
    // writes the two whole ones between them directly.
    PartitionImages images;
    // The write covers 0x800 to 0x3800, touching blocks 0 to 3 of a 0x8000-byte partition with
    // 0x1000-byte erase blocks. The call returns that erase size.
    int n = images.add("Factory", 0x8000, 0x1000);
    auto data = bytes(0x3000, 7);
    EXPECT_EQ(qvnex_flash_write("Factory", data.data(), 0x800, 0x3000), 0x1000);
    EXPECT_EQ(images.read(n), expected(0x8000, 0x800, data));
}

TEST(FlashAllocFailure, CallsFailWithMinusOne)
{
    PartitionImages images;
    int n = images.add("art", kBlock);
    uint8_t buf[6] = {1, 2, 3, 4, 5, 6};
    {
        // While this is in scope, allocations fail. Both calls return -1, and the image is checked
        // as unchanged afterwards.
        base::AllocFailure failing;
        EXPECT_EQ(qvnex_flash_read("art", buf, 0, 6), -1);
        EXPECT_EQ(qvnex_flash_write("art", buf, 0, 6), -1);
    }
    EXPECT_EQ(images.read(n), PartitionImages::pattern(kBlock));
}

}  // namespace
