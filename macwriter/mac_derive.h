// The four factory MAC addresses derived from one base address.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace macwriter {

using Mac = std::array<uint8_t, 6>;

// base is 12 hexadecimal digits (either case), nothing else.
bool is_valid_base(std::string_view base);

// Address k (0..3) is the base with k added to its last four bytes, modulo
// 2^32: the count never carries into the first two bytes. nullopt for an
// invalid base.
std::optional<std::array<Mac, 4>> derive_addresses(std::string_view base);

}  // namespace macwriter
