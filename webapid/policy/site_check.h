// Checks that keep other web sites from driving the router through the
// administrator's browser: cross-site requests (a page elsewhere sending a
// request here) and DNS rebinding (a foreign name made to resolve to the router,
// so the browser takes the router for that site).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webapid {

// The request headers the checks look at; each absent unless it was sent.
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

// The names the router answers to besides address literals and "localhost".
struct OwnNames {
    std::string host_name;  // the HostName setting; empty when unset
    std::string domain;     // the LAN domain of the DHCP configuration; may be empty
};
using OwnNamesSource = const OwnNames &(*)();

// Why a request must be refused before dispatch, or nullptr when it may pass:
// - Sec-Fetch-Site "cross-site";
// - without Sec-Fetch-Site, an Origin that is "null", malformed, or whose host
//   differs from the Host header's (ports ignored, letter case ignored);
// - a Host that is malformed or names something other than an IPv4 or IPv6
//   address literal, "localhost", the host name, or the host name followed by
//   "." and the LAN domain (names asks for the last two only when needed);
// - any of these headers sent twice, or holding a comma-separated list (what
//   a front server makes of a repeated header).
// A request with none of them (scripts, HTTP/1.0 tools) passes.
const char *site_refusal(const SiteHeaders &h, OwnNamesSource names);

}  // namespace webapid
