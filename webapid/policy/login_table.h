// Clients that have logged in, by address, with the time they were last seen.
#pragma once

#include <ctime>
#include <list>
#include <string>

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
    // Marks address as seen at the last sweep time; 0 found, -1 not found.
    int refresh(const char *address);
    // refresh, or a new entry at the front; 0, or -1 when memory runs out.
    int add(const char *address);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    // Addresses that failed to log in (kept apart: clear() leaves them).
    LoginThrottle &throttle() { return throttle_; }

private:
    struct Entry {
        std::string address;  // at most kAddressMax characters
        time_t last_seen;
    };
    Entry *find(const char *address);

    std::list<Entry> entries_;
    time_t last_sweep_ = 0;
    LoginThrottle throttle_;
};

}  // namespace webapid
