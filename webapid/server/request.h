// One parsed HTTP request: what the dispatcher and the handlers see of a connection.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site_headers.h"

namespace webapid {

struct Request {
    // (name, decoded value) pairs in arrival order: query string first, then body.
    // Lookup takes the last match, so a body parameter overrides the query.
    std::vector<std::pair<std::string, std::string>> params;
    std::string method = "GET";         // of the request line; only GET and POST run a page
    std::string path;                   // from the first "/" up to the "?"
    bool has_client = false;            // client address known (see connection.cc)
    std::string client;                 // client address text when has_client
    bool gzip_accepted = false;         // "Accept-Encoding" contains "gzip"
    SiteHeaders site;                   // what the cross-site and host-name checks see
    std::optional<std::string> cookie;  // the "Cookie" header's value, when sent
    std::string set_cookie;             // a "Set-Cookie" value for the reply; empty: none
    int function_code = -1;             // -1 unknown, 0 "get", 1 "set"
    bool logged_in = false;             // set by the dispatcher

    // The decoded value of the last parameter called name, or nullptr.
    const char *param(const char *name) const;
    // 0 "get", 1 "set", -1 otherwise; the first "get"/"set" found is remembered.
    int function();
    const char *client_address() const { return has_client ? client.c_str() : nullptr; }
};

}  // namespace webapid
