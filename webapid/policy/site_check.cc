/*
 * Decides whether a request's Host, Origin and Sec-Fetch-Site headers may pass. Repeated or
 * list-valued headers are refused first. Host is then parsed with authority_host, and either
 * Sec-Fetch-Site decides or, without it, the host of Origin (from origin_host) must match Host's.
 * Last, a Host must be an address literal (address_literal), "localhost" or one of the router's
 * own names (own_name), which are fetched through the callback only at that step.
 */
#include "site_check.h"

#include <arpa/inet.h>

#include <cstring>

namespace webapid {
namespace {

constexpr auto npos = std::string_view::npos;

bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// A port is only ASCII digits, at most five of them, so "123456" fails. The value is not compared
// with 65535, so "99999" passes.
bool digits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return s.size() <= 5;
}

// The host of "host[:port]" or "[v6]:port", brackets kept; nullopt when the
// text is no such authority (empty host, stray characters, a bad port).
std::optional<std::string_view> authority_host(std::string_view a)
{
    std::string_view host, rest;
    if (!a.empty() && a.front() == '[') {
        size_t close = a.find(']');
        if (close == npos) return std::nullopt;
        host = a.substr(0, close + 1);
        rest = a.substr(close + 1);
        // Inside the brackets only name characters and colons are allowed. The address itself is
        // judged later by address_literal, so "[not-v6]" gets through here.
        for (char c : host.substr(1, host.size() - 2))
            if (!(name_char(c) || c == ':')) return std::nullopt;
    } else {
        // Without brackets the first colon ends the host. An unbracketed "fe80::1" yields host
        // "fe80" and rest "::1", whose port ":1" is not digits, so the result is nullopt.
        size_t colon = a.find(':');
        host = a.substr(0, colon);
        rest = colon == npos ? std::string_view() : a.substr(colon);
        for (char c : host)
            if (!name_char(c)) return std::nullopt;
    }
    if (host.empty() || host == "[]") return std::nullopt;
    if (!rest.empty() && (rest.front() != ':' || !digits(rest.substr(1)))) return std::nullopt;
    return host;
}

// The host of an origin "scheme://host[:port]"; nullopt for anything else
// ("null" included).
std::optional<std::string_view> origin_host(std::string_view o)
{
    size_t sep = o.find("://");
    // An empty scheme is rejected, and "null" has no "://". Anything after the authority, such as
    // a path or "u@", fails in authority_host.
    if (sep == npos || sep == 0) return std::nullopt;
    for (char c : o.substr(0, sep))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    return authority_host(o.substr(sep + 3));
}

bool address_literal(std::string_view host)
{
    char text[64];
    bool v6 = host.size() > 2 && host.front() == '[';
    if (v6) host = host.substr(1, host.size() - 2);
    // inet_pton needs a terminated string, so a host of 64 characters or more is refused before
    // copying.
    if (host.size() >= sizeof text) return false;
    memcpy(text, host.data(), host.size());
    text[host.size()] = '\0';
    unsigned char addr[16];
    return inet_pton(v6 ? AF_INET6 : AF_INET, text, addr) == 1;
}

bool own_name(std::string_view host, const OwnNames &names)
{
    std::string_view name = names.host_name;
    if (name.empty()) return false;
    // With names {"Router","lan"}, "router.lan" matches: its size 10 equals 6 + 1 + 3, it has a
    // dot at index 6, and both parts match.
    if (same_text(host, name)) return true;
    // name "." domain
    return !names.domain.empty() && host.size() == name.size() + 1 + names.domain.size() &&
           same_text(host.substr(0, name.size()), name) && host[name.size()] == '.' &&
           same_text(host.substr(name.size() + 1), names.domain);
}

}  // namespace

const char *site_refusal(const SiteHeaders &h, OwnNamesSource names)
{
    if (h.repeated) return "Host, Origin or Sec-Fetch-Site sent twice";
    if (h.listed) return "Host, Origin or Sec-Fetch-Site holds a list";
    std::optional<std::string_view> host;
    if (h.host) {
        host = authority_host(*h.host);
        if (!host) return "malformed Host";
    }
    // When Sec-Fetch-Site is present it alone decides and Origin is not read.
    if (h.fetch_site) {
        if (same_text(*h.fetch_site, "cross-site")) return "cross-site request (Sec-Fetch-Site)";
    } else if (h.origin) {
        if (*h.origin == "null") return "Origin null";
        std::optional<std::string_view> from = origin_host(*h.origin);
        if (!from) return "malformed Origin";
        // Ports are not compared, because both helpers return hosts without ports.
        if (!host || !same_text(*from, *host)) return "Origin names another host";
    }
    // This runs even after Sec-Fetch-Site passed, so a rebound name fails here. names() is reached
    // only after the literal and localhost tests fail.
    if (host && !address_literal(*host) && !same_text(*host, "localhost") &&
        !own_name(*host, names()))
        return "Host is not one of the router's names";
    return nullptr;
}

}  // namespace webapid
