/*
 * Checks the gzip writer against zlib itself: members are inflated with zlib's gzip-aware reader,
 * the trailer is compared with zlib's crc32, and the empty-text layout, a buffer overflow and the
 * CRC check value are tested directly.
 */
#include "gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace webapid {
namespace {

// Inflates a whole gzip member with zlib's own gzip reader.
std::string gunzip(const unsigned char *data, int len)
{
    z_stream zs{};
    // Window bits of 16 + 15 make inflate expect the gzip header and verify the trailer, so a
    // wrong CRC or length keeps it from reaching Z_STREAM_END.
    EXPECT_EQ(inflateInit2(&zs, 16 + 15), Z_OK);
    std::string out(1 << 20, '\0');
    zs.next_in = const_cast<Bytef *>(data);
    zs.avail_in = static_cast<uInt>(len);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

TEST(Gzip, EmptyTextIsTwentyBytes)
{
    unsigned char buf[kGzipBufferSize];
    // 20 bytes are 10 of header, 2 of deflate output and an 8-byte trailer of zeros, since the CRC
    // and the length of empty text are both 0.
    ASSERT_EQ(gzip_compress(buf, sizeof buf, "", 0), 20);
    const unsigned char expected[20] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3,
                                        0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 20),
              std::vector<unsigned char>(expected, expected + 20));
}

TEST(Gzip, RoundTripAndTrailerLayout)
{
    std::string text = R"({ "opt": "main", "fname": "a\/b", "error": 0 })";
    unsigned char buf[kGzipBufferSize];
    int n = gzip_compress(buf, sizeof buf, text.data(), static_cast<int>(text.size()));
    ASSERT_GT(n, 18);
    EXPECT_EQ(gunzip(buf, n), text);
    // The top byte is widened before the shift by 24, so a set high bit cannot overflow int.
    uint32_t crc = buf[n - 8] | buf[n - 7] << 8 | buf[n - 6] << 16 | uint32_t(buf[n - 5]) << 24;
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef *>(text.data()), text.size()));
    // Only the low length byte is compared, which suffices because this text is shorter than 256
    // bytes.
    EXPECT_EQ(buf[n - 4], text.size());
}

TEST(Gzip, TextThatDoesNotFitFails)
{
    std::mt19937 rng(7);
    // 20000 pseudo-random bytes barely compress, so they cannot fit a 16384-byte buffer and the
    // call must return -1.
    std::string noise(20000, '\0');
    for (char &c : noise)
        c = static_cast<char>(rng());
    unsigned char buf[kGzipBufferSize];
    EXPECT_EQ(gzip_compress(buf, sizeof buf, noise.data(), static_cast<int>(noise.size())), -1);
    // Long but repetitive text fits.
    std::string json(50000, 'a');
    // 50000 repeated characters deflate to a small part of the buffer: the limit applies to the
    // compressed size, not to the input length.
    int n = gzip_compress(buf, sizeof buf, json.data(), static_cast<int>(json.size()));
    ASSERT_GT(n, 0);
    EXPECT_EQ(gunzip(buf, n), json);
}

TEST(Crc32, KnownValues)
{
    EXPECT_EQ(crc32_update(nullptr, 0), 0u);
    // 0xCBF43926 is the standard CRC-32 check value for the nine ASCII digits.
    EXPECT_EQ(crc32_update(reinterpret_cast<const unsigned char *>("123456789"), 9), 0xCBF43926u);
}

}  // namespace
}  // namespace webapid
