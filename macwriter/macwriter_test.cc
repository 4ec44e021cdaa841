/*
 * Checks address derivation against worked cases and malformed bases. It also checks the art image
 * path against partitions set up by PartitionImages, which read_art_image and write_art_image then
 * find by name. PartitionImages::pattern gives their initial content, which is the expected value
 * for every byte the writer must not touch.
 */
#include "art_image.h"
#include "mac_derive.h"

#include "board_fixture.h"

#include <gtest/gtest.h>

using board_testing::PartitionImages;
using macwriter::Mac;

namespace {

struct DeriveCase {
    const char *base;
    Mac want[4];
};

// In the second case the tail ffffffff plus 1 wraps to 00000000 while the head 0a0b stays.
TEST(DeriveAddresses, CountsTheLastFourBytesWithoutCarry)
{
    const DeriveCase cases[] = {
        {"00aabbccddee",
         {{0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee},
          {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xef},
          {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xf0},
          {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xf1}}},
        {"0a0bffffffff",
         {{0x0a, 0x0b, 0xff, 0xff, 0xff, 0xff},
          {0x0a, 0x0b, 0x00, 0x00, 0x00, 0x00},
          {0x0a, 0x0b, 0x00, 0x00, 0x00, 0x01},
          {0x0a, 0x0b, 0x00, 0x00, 0x00, 0x02}}},
        {"AbCdFFFFFFFE",  // either case, head kept as typed
         {{0xab, 0xcd, 0xff, 0xff, 0xff, 0xfe},
          {0xab, 0xcd, 0xff, 0xff, 0xff, 0xff},
          {0xab, 0xcd, 0x00, 0x00, 0x00, 0x00},
          {0xab, 0xcd, 0x00, 0x00, 0x00, 0x01}}},
    };
    for (const auto &c : cases) {
        auto macs = macwriter::derive_addresses(c.base);
        ASSERT_TRUE(macs) << c.base;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ((*macs)[k], c.want[k]) << c.base << " +" << k;
    }
}

TEST(DeriveAddresses, RejectsAnythingButTwelveHexDigits)
{
    // Rejected in order: empty, 11 and 13 digits, colons, a 'g', a "0x" prefix and a leading
    // space.
    for (const char *bad : {"", "00aabbccdde", "00aabbccddeef", "00:aa:bb:cc:dd:ee", "00aabbccddeg",
                            "0xaabbccddee", " 0aabbccddee"})
        EXPECT_FALSE(macwriter::derive_addresses(bad)) << bad;
}

// The art partition is 0x10000 bytes and the image 0x6000. The expected content is the full
// pattern with only the 24 address bytes changed, so everything after the image is checked as
// untouched too.
TEST(ArtImage, WritesOnlyTheAddressBytes)
{
    PartitionImages images;
    images.add("u-boot", 0x40000);
    int art = images.add("art", 0x10000);
    auto image = macwriter::read_art_image();
    ASSERT_EQ(image.size(), macwriter::kArtImageSize);
    auto macs = *macwriter::derive_addresses("00aabbccddee");
    macwriter::place_addresses(image, macs);
    ASSERT_TRUE(macwriter::write_art_image(image));

    auto want = PartitionImages::pattern(0x10000);
    for (int k = 0; k < 4; ++k)
        std::copy(macs[k].begin(), macs[k].end(), want.begin() + macwriter::kMacOffsets[k]);
    EXPECT_EQ(images.read(art), want);
    // Reading again returns the placed addresses, not the original pattern.
    EXPECT_EQ(macwriter::read_art_image(), image);
}

TEST(ArtImage, UnreadablePartitionGivesNoImage)
{
    PartitionImages images;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(macwriter::read_art_image().empty());  // no "art" at all
    images.add("art", 0x4000, 0x1000);                 // shorter than the image
    EXPECT_TRUE(macwriter::read_art_image().empty());
    // Both messages in order, one for each failed read.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open mtd device\nReading from mtd failed\n");
}

}  // namespace
