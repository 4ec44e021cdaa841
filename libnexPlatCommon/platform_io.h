// The resource owners and shell words the platform library's parts share
// (from base).
#pragma once
#include "shell_word.h"
#include "stream.h"

#include <optional>
#include <string>

namespace platform {

// value as one single-quoted shell word; nullopt for a null value.
inline std::optional<std::string> shell_word(const char *value)
{
    if (!value) return std::nullopt;
    return base::shell_word(value);
}

}  // namespace platform
