#include "mac_derive.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace macwriter {

bool is_valid_base(std::string_view base)
{
    if (base.size() != 12) return false;
    for (char c : base)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<std::array<Mac, 4>> derive_addresses(std::string_view base)
{
    if (!is_valid_base(base)) return std::nullopt;
    // Head: the first two bytes as typed; tail: the last four as one 32-bit
    // number, counted up without carry into the head.
    const std::string head(base.substr(0, 4));
    const uint32_t tail =
        static_cast<uint32_t>(std::strtoul(std::string(base.substr(4, 8)).c_str(), nullptr, 16));
    std::array<Mac, 4> out{};
    for (uint32_t k = 0; k < 4; ++k) {
        char text[13];
        std::snprintf(text, sizeof text, "%s%08x", head.c_str(), static_cast<unsigned>(tail + k));
        for (int i = 0; i < 6; ++i) {
            char byte[3] = {text[2 * i], text[2 * i + 1], 0};
            out[k][i] = static_cast<uint8_t>(std::strtoul(byte, nullptr, 16));
        }
    }
    return out;
}

}  // namespace macwriter
