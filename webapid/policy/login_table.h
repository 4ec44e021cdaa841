// Clients that have logged in, by address, with the time they were last seen.
// A login made with a browser session (browser_session.h) also holds its token:
// while it lasts, its address counts as logged in only with that token, and it
// ends after its own idle limit.
#pragma once

#include <ctime>
#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "login_throttle.h"

namespace webapid {

class LoginTable {
public:
    static constexpr time_t kTimeout = 43200;  // seconds without a request
    static constexpr size_t kAddressMax = 15;  // longest stored address ("255.255.255.255")

    // False for an address that can never be logged in: none, the local front
    // end's own "127.0.0.1", or one longer than an entry keeps (its cut copy
    // would never match it again).
    static bool admits(const char *address);

    // Once per loop turn. After a gap of more than 100 s since the previous sweep
    // (a long handler, a clock jump) every entry is treated as seen now, so nobody
    // is logged out by the gap; then expired entries are dropped.
    void sweep(time_t now);
    // A request from address, with the session token its cookie carries (if
    // any): 0 when it is logged in, and its login is then marked as seen at the
    // last sweep time; -1 when the address is not logged in, or its login has a
    // session and token is not that session's.
    int admit(const char *address, std::optional<std::string_view> token);
    // admit without a token.
    int refresh(const char *address) { return admit(address, std::nullopt); }
    // A login without a session: refreshes the address's login (ending a
    // session it had) or adds one at the front; 0, or -1 when memory runs out.
    int add(const char *address);
    // A login bound to a browser session with token, which ends after idle
    // seconds without a request; 0, or -1 when memory runs out.
    int add_session(const char *address, std::string_view token, time_t idle);
    // Ends the address's login (and its session).
    void remove(const char *address);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    // Addresses that failed to log in (kept apart: clear() leaves them).
    LoginThrottle &throttle() { return throttle_; }

private:
    struct Entry {
        std::string address;  // at most kAddressMax characters
        time_t last_seen;
        std::string session;  // the session's token; empty: a login without one
        time_t idle = kTimeout;
    };
    Entry *find(const char *address);

    std::list<Entry> entries_;
    time_t last_sweep_ = 0;
    LoginThrottle throttle_;
};

}  // namespace webapid
