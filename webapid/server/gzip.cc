/*
 * Builds gzip members for compressed replies. A fixed 10-byte header is copied in, zlib writes raw
 * deflate data in one call straight into the caller's buffer after it, and the file's own CRC-32
 * and little-endian writer fill the 8-byte trailer. The CRC table is computed at compile time, so
 * crc32_update needs no setup and keeps no state between calls.
 */
#include "gzip.h"

#include <zlib.h>

#include <array>

namespace webapid {
namespace {

// Each entry is what eight shift steps with the reflected polynomial leave from one byte value, so
// crc32_update handles a whole byte with one lookup.
constexpr std::array<uint32_t, 256> make_crc_table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

// Byte by byte, so the layout is the same on either byte order.
void put_le32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

constexpr int kHeaderBytes = 10;
constexpr int kTrailerBytes = 8;

}  // namespace

uint32_t crc32_update(const unsigned char *data, size_t len)
{
    // Starting at all ones and complementing at the end makes empty input give 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < len; ++i)
        c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

int gzip_compress(unsigned char *out, int capacity, const char *text, int len)
{
    // Less than 18 bytes of capacity cannot hold header and trailer even for empty text, so it is
    // refused before zlib is set up.
    if (!out || !text || len < 0 || capacity < kHeaderBytes + kTrailerBytes) return -1;
    z_stream zs{};
    // Raw deflate (negative window bits): the gzip framing is ours.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    static constexpr unsigned char kHeader[kHeaderBytes] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    for (int i = 0; i < kHeaderBytes; ++i)
        out[i] = kHeader[i];

    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text));
    zs.avail_in = static_cast<uInt>(len);
    zs.next_out = out + kHeaderBytes;
    // The trailer's 8 bytes are held back from deflate's room, so a finished stream always leaves
    // space for the trailer after total_out bytes.
    zs.avail_out = static_cast<uInt>(capacity - kHeaderBytes - kTrailerBytes);
    // With Z_FINISH in a single call, any result other than Z_STREAM_END means the room ran out or
    // zlib failed; no partial member is returned.
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        deflateEnd(&zs);
        return -1;
    }
    int n = static_cast<int>(zs.total_out);
    put_le32(out + kHeaderBytes + n,
             crc32_update(reinterpret_cast<const unsigned char *>(text), static_cast<size_t>(len)));
    put_le32(out + kHeaderBytes + 4 + n, static_cast<uint32_t>(zs.total_in));
    if (deflateEnd(&zs) != Z_OK) return -1;
    return n + kHeaderBytes + kTrailerBytes;
}

}  // namespace webapid
