// The firewall rule lists: any stored rule string, read as each list's
// format; any request texts turned into a rule, formatted and checked the way
// the edit pages check a list before storing it.
//
// Input: the first byte picks the list format; the rest is split at NUL bytes
// into the stored string, then the request texts (enable, the value fields in
// order, the name).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rule_list.h"

namespace rules = webapid::rules;

namespace {

const rules::ListFormat *const kFormats[] = {&rules::kPortForward, &rules::kDportFilter,
                                             &rules::kSipFilter, &rules::kSmacFilter,
                                             &rules::kUrlFilter};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const rules::ListFormat &format = *kFormats[data[0] % std::size(kFormats)];
    std::vector<std::string> pieces;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    for (size_t at = 0;;) {
        size_t end = text.find('\0', at);
        pieces.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }

    std::vector<rules::Rule> stored = rules::parse(format, pieces[0]);
    if (stored.size() > rules::kRuleStringBuffer / 2) std::abort();  // at least ";" per rule
    for (const rules::Rule &r : stored)
        if (r.name.size() >= rules::kRuleMax) std::abort();

    // The edit pages: a rule from request texts, appended to what is stored.
    const char *enable = pieces.size() > 1 ? pieces[1].c_str() : nullptr;
    std::array<const char *, rules::kMaxValueFields> values{};
    for (int i = 0; i < format.value_count; ++i)
        values[i] = pieces.size() > 2u + i ? pieces[2 + i].c_str() : nullptr;
    size_t name_at = 2 + format.value_count;
    const char *name = pieces.size() > name_at ? pieces[name_at].c_str() : nullptr;
    if (std::optional<rules::Rule> rule = rules::rule_from_texts(format, enable, values, name)) {
        stored.push_back(*rule);
        std::vector<rules::Rule> expected = stored;
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i].index = static_cast<int>(i) + 1;
        std::string list = rules::format_list(format, stored);
        // What passes the check before storing reads back as exactly those rules.
        if (rules::reads_back(format, list, expected) && rules::parse(format, list) != expected)
            std::abort();
    }
    return 0;
}
