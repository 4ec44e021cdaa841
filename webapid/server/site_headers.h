// The request headers that tell which site a request comes from, as the
// request parser finds them; policy/site_check.h judges them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webapid {

// The request headers the site checks look at; each absent unless it was sent.
struct SiteHeaders {
    std::optional<std::string> host;
    std::optional<std::string> origin;
    std::optional<std::string> fetch_site;  // "Sec-Fetch-Site"
    bool repeated = false;                  // one of them was sent more than once
    bool listed = false;                    // one of them holds a list (a comma)
};

// A header value without the blanks around it (and a line's trailing '\r').
std::string_view header_trim(std::string_view s);
// a equals b with ASCII letters compared case-insensitively (header names).
bool same_text(std::string_view a, std::string_view b);

// Finds Host, Origin and Sec-Fetch-Site in a request's header block (the text
// after the request path up to the blank line; its first line is the rest of
// the request line). Names are matched whole and case-insensitively on every
// line, the last one included; values are trimmed of blanks.
SiteHeaders site_headers(std::string_view header_text);

}  // namespace webapid
