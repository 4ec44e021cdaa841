/*
 * Session-cookie helpers with no shared state: minting a token, extracting the one session token
 * from a Cookie header, comparing tokens without an early exit, building the Set-Cookie values
 * that set and clear it, and parsing the idle-limit setting.
 */
#include "browser_session.h"

#include "number.h"
#include "random_token.h"
#include "site_headers.h"

namespace webapid {

std::string new_session_token()
{
    return base::random_hex_token();
}

std::optional<std::string_view> session_token(std::string_view cookie_header)
{
    std::optional<std::string_view> found;
    while (!cookie_header.empty()) {
        size_t semi = cookie_header.find(';');
        std::string_view pair = header_trim(cookie_header.substr(0, semi));
        // Consumes the pair and its ';'; on the last pair semi is npos, so the whole rest goes and
        // the loop ends.
        cookie_header.remove_prefix(semi == std::string_view::npos ? cookie_header.size()
                                                                   : semi + 1);
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos || header_trim(pair.substr(0, eq)) != kSessionCookie)
            continue;
        // A second sid cookie voids the first: "sid=abc; sid=def" returns none.
        if (found) return std::nullopt;
        found = header_trim(pair.substr(eq + 1));
    }
    return found;
}

bool same_token(std::string_view a, std::string_view b)
{
    // Starts nonzero on a length mismatch, so a prefix such as a 31-character cut of a token never
    // matches.
    unsigned char diff = a.size() != b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string session_cookie(std::string_view token)
{
    return std::string(kSessionCookie) + "=" + std::string(token) +
           "; Path=/; HttpOnly; SameSite=Strict";
}

std::string ended_session_cookie()
{
    return std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";
}

time_t session_idle_setting(const char *text)
{
    if (!text || !*text) return kSessionIdleDefault;
    for (const char *p = text; *p; ++p)
        if (*p < '0' || *p > '9') return kSessionIdleDefault;
    const int seconds = base::decimal_int(text);
    return seconds >= 1 && seconds <= kSessionIdleMax ? static_cast<time_t>(seconds)
                                                      : kSessionIdleDefault;
}

}  // namespace webapid
