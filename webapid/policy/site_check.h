// Checks that keep other web sites from driving the router through the
// administrator's browser: cross-site requests (a page elsewhere sending a
// request here) and DNS rebinding (a foreign name made to resolve to the router,
// so the browser takes the router for that site).
#pragma once

#include <string>

#include "site_headers.h"

namespace webapid {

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
