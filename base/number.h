// Reading numbers from text.
#pragma once
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace base {

// A configuration value read as a decimal number, the one rule every reader
// of such values follows: leading blanks are skipped, then an optional sign
// and the digits; what follows them is ignored. Text without digits reads as
// 0 (as atoi does); a number outside the int range reads as INT_MIN or
// INT_MAX, never as a wrapped value that could pick a table row. A null text
// reads as 0.
int decimal_int(const char *text);

// A configuration value read with read(buffer, size) into a zeroed buffer of
// size bytes (so cut to size - 1 characters), as decimal_int reads it.
template <class Read>
int read_decimal(int size, Read &&read)
{
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    read(buffer.data(), size);
    return decimal_int(buffer.c_str());
}

// The whole of text as a number in the given base (no blanks, no sign for
// unsigned types); nullopt when anything else is there or it does not fit T.
template <class T>
std::optional<T> parse_number(std::string_view text, int base = 10)
{
    static_assert(std::is_integral_v<T>);
    T value{};
    const char *end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace base
