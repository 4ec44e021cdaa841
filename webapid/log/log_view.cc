/*
 * Walks log text backwards from its end, taking one line per turn until max_lines are kept.
 */
#include "log_view.h"

#include "secret_mask.h"

namespace webapid {

std::vector<std::string> newest_lines(std::string_view text, size_t max_lines, bool cut)
{
    if (cut) {
        size_t nl = text.find('\n');
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < max_lines) {
        // One trailing '\n' goes each turn, so "a\n\n" first yields an empty line (dropped, not
        // counted) and then "a".
        if (text.back() == '\n') text.remove_suffix(1);
        size_t nl = text.rfind('\n');
        std::string_view line = text.substr(nl == std::string_view::npos ? 0 : nl + 1);
        text.remove_suffix(line.size());
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty()) lines.push_back(mask_secrets(line));
    }
    return lines;
}

}  // namespace webapid
