// Browser sessions: a login made by the browser interface is bound to that
// browser by a random token the router hands it in a cookie the page's scripts
// cannot read. While such a login lasts, requests from its address count as
// logged in only with the token (login_table.h keeps it with the login).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace webapid {

// The cookie's name. The log masks its value wherever request text is logged.
inline constexpr std::string_view kSessionCookie = "sid";
// Seconds without a request after which a session ends, unless set otherwise.
inline constexpr time_t kSessionIdleDefault = 1800;
// The longest idle time a setting may choose (a login's own limit).
inline constexpr time_t kSessionIdleMax = 43200;

// A new token: 128 random bits as 32 lower-case hex digits; "" when the
// system has no randomness to give (no session is started then).
std::string new_session_token();

// The session token in a "Cookie" header value ("a=b; sid=T; c=d"); absent when
// the cookie is not there, or is there more than once (which of them the
// browser meant cannot be told).
std::optional<std::string_view> session_token(std::string_view cookie_header);

// True when a and b are the same token; the time taken does not depend on
// where they differ.
bool same_token(std::string_view a, std::string_view b);

// The "Set-Cookie" value that hands the browser its token (HttpOnly,
// SameSite=Strict, Path=/; kept until the browser closes), and the one that
// makes the browser forget it.
std::string session_cookie(std::string_view token);
std::string ended_session_cookie();

// The idle limit a setting's text asks for: a decimal number of seconds from 1
// to kSessionIdleMax; kSessionIdleDefault for anything else (absent included).
time_t session_idle_setting(const char *text);

}  // namespace webapid
