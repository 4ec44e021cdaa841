/*
 * Scans a request's header block line by line for the three site headers, skipping the request
 * line. A folded continuation line extends the last tracked header. Repeats and comma lists are
 * flagged for the site check.
 */
#include "site_headers.h"

namespace webapid {
namespace {

constexpr auto npos = std::string_view::npos;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view header_trim(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    // The line's '\r' is dropped only from the end, so "a \r" trims to "a".
    while (!s.empty() && (blank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

SiteHeaders site_headers(std::string_view header_text)
{
    SiteHeaders h;
    std::optional<std::string> *last = nullptr;  // the header a folded line continues
    bool first = true;
    while (!header_text.empty()) {
        size_t nl = header_text.find('\n');
        std::string_view line = header_text.substr(0, nl);
        // With no '\n' left the rest is taken as the last line, so a header without a line end
        // still counts.
        header_text.remove_prefix(nl == npos ? header_text.size() : nl + 1);
        if (first) {  // the end of the request line
            first = false;
            continue;
        }
        // A line opening with a blank continues the previous header, joined by one space. It is
        // dropped when the line before was untracked or had no colon.
        if (!line.empty() && blank(line.front())) {
            if (last) {
                std::string_view more = header_trim(line);
                if (!more.empty()) **last += std::string(" ") += more;
            }
            continue;
        }
        // Any unfolded line ends folding, even one with no colon or an untracked name.
        last = nullptr;
        size_t colon = line.find(':');
        if (colon == npos) continue;
        std::string_view name = header_trim(line.substr(0, colon));
        std::optional<std::string> *slot = same_text(name, "Host")             ? &h.host
                                           : same_text(name, "Origin")         ? &h.origin
                                           : same_text(name, "Sec-Fetch-Site") ? &h.fetch_site
                                                                               : nullptr;
        if (!slot) continue;
        // A later value replaces the earlier one, but repeated stays set so the check can refuse
        // the request.
        if (*slot) h.repeated = true;
        *slot = std::string(header_trim(line.substr(colon + 1)));
        last = slot;
    }
    // A front server joins a repeated header into one comma-separated list.
    for (const std::optional<std::string> *v : {&h.host, &h.origin, &h.fetch_site})
        if (*v && (*v)->find(',') != std::string::npos) h.listed = true;
    return h;
}

}  // namespace webapid
