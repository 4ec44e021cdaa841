#include "platform_io.h"

#include "nexcommon.h"

#include <cstring>
#include <vector>

namespace platform {

std::optional<std::string> shellWord(const char *value)
{
    if (!value) return std::nullopt;
    // Every ' grows to '\'' (4 bytes); two outer quotes and the NUL.
    std::vector<char> out(std::strlen(value) * 4 + 3);
    if (!shellQuoteComlib(value, out.data(), static_cast<int>(out.size()))) return std::nullopt;
    return std::string(out.data());
}

}  // namespace platform
