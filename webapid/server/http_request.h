// HTTP request framing: completeness check and parsing into a Request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "request.h"

namespace webapid {

// A decoded parameter value holds at most this many characters.
inline constexpr size_t kParamValueMax = 1023;
// The "IP-FROM" value is kept to this many characters.
inline constexpr size_t kIpFromMax = 1023;

enum class ReadCheck { kIncomplete, kComplete, kRejected };

struct ParsedHeaders {
    bool has_ip_from = false;
    std::string ip_from;
};

// Checks whether the NUL-terminated request data (used bytes held) is complete
// and, when it is, fills req (path, parameters, gzip flag, site headers, the
// first "Cookie" header) and headers. fd only
// appears in log lines. kRejected: no path, no space after it or no "?".
ReadCheck con_check_read_finish(const char *data, size_t used, int fd, Request &req,
                                ParsedHeaders &headers);

// "%XX" becomes the byte it encodes; everything else, "+" and malformed escapes
// included, is copied. Stops after kParamValueMax output characters.
std::string percent_decode(std::string_view in);

// Appends the name=value pieces of text ("&"-separated) to params.
void parse_params(std::string_view text, Request &req);

// The value (trimmed of blanks) of the first header line in head whose name is
// name, compared whole and case-insensitively; head's first line is the request
// line (or its rest) and is skipped. Text inside another header's value never
// counts.
std::optional<std::string_view> header_field(std::string_view head, std::string_view name);

// The value of header name in header text: from two characters after the name
// to the next "\r\n"; absent when there is no such line end (the last header line)
// or the line is too short to hold the ": " separator.
bool header_value(std::string_view headers, std::string_view name, std::string &value,
                  size_t max_len);

}  // namespace webapid
