// The gzip member writer for compressed replies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace webapid {

// Compressed replies are built in a buffer of this size.
inline constexpr int kGzipBufferSize = 16384;

// CRC-32 of RFC 1952 (reflected 0xEDB88320, initial 0xFFFFFFFF, complemented).
uint32_t crc32_update(const unsigned char *data, size_t len);

// Writes text as one gzip member into out: 10 header bytes (mtime 0, OS Unix),
// raw deflate data from a single deflate call, CRC-32 and length little-endian.
// Returns the member length, or -1 when it does not fit capacity or zlib fails.
int gzip_compress(unsigned char *out, int capacity, const char *text, int len);

}  // namespace webapid
