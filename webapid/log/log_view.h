// Log text as the log page shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webapid {

// The last max_lines non-empty lines of text, newest first, each with its
// secrets masked (secret_mask.h) and its '\r' dropped. cut says text starts
// inside a line, which is then left out.
std::vector<std::string> newest_lines(std::string_view text, size_t max_lines, bool cut);

}  // namespace webapid
