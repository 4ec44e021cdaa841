// SHA-256 (FIPS 180-4) of bytes, for checksums shown to the owner and kept in
// configuration backups.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class Sha256 {
public:
    Sha256();
    void update(const void *data, std::size_t size);
    void update(std::string_view data) { update(data.data(), data.size()); }
    // The digest as 64 lowercase hex digits; the object is spent afterwards.
    std::string hex();

private:
    void block(const unsigned char *p);
    std::uint32_t h_[8];
    unsigned char buf_[64];
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

std::string sha256_hex(std::string_view data);

}  // namespace base
