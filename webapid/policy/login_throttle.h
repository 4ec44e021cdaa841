// Login throttling: an address that keeps giving wrong passwords is locked out
// for a while, so passwords cannot be guessed at the speed of the daemon.
#pragma once

#include <ctime>
#include <list>
#include <string>

namespace webapid {

class LoginThrottle {
public:
    static constexpr int kFreeFailures = 5;         // consecutive failures before a lockout
    static constexpr time_t kFirstLockout = 30;     // seconds
    static constexpr time_t kLongestLockout = 900;  // 15 minutes
    // At most this many addresses are remembered. When the table is full, the
    // least recently failed unlocked entry makes room; a locked entry stays until
    // its lockout ends, and while every entry is locked an address not in the
    // table is refused as if locked (so rotating addresses never ends a lockout).
    static constexpr size_t kMaxAddresses = 64;

    // Seconds on a clock that never jumps; tests set their own.
    using Clock = time_t (*)();
    static time_t monotonic_clock();
    explicit LoginThrottle(Clock clock = monotonic_clock) : clock_(clock) {}
    void set_clock(Clock clock) { clock_ = clock; }

    struct Lockout {
        bool locked = false;  // refuse the attempt without checking the password
        bool first = false;   // the first attempt refused in this lockout (log it)
        time_t seconds = 0;   // how long the lockout now lasts, from now
    };
    // Called before a password is checked. While address is locked out the
    // attempt is refused and counts as another failure: the lockout doubles, up
    // to kLongestLockout, counted from now. A new address meeting a table full of
    // lockouts is refused too (first: the first such refusal since the table
    // last had room; seconds: until the soonest lockout ends).
    Lockout attempt(const std::string &address);
    // A wrong password. The kFreeFailures-th consecutive one locks the address
    // for kFirstLockout; each later one doubles the lockout.
    void failed(const std::string &address);
    // A right password: the address starts afresh.
    void succeeded(const std::string &address);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string address;
        int failures = 0;
        time_t lockout = 0;       // current lockout length; 0 before the first
        time_t locked_until = 0;  // clock time the lockout ends
        bool reported = false;    // a refusal of this lockout was logged
    };
    std::list<Entry>::iterator lookup(const std::string &address);
    static bool locked(const Entry &e, time_t now);
    std::list<Entry>::iterator droppable(time_t now);
    void fail(std::list<Entry>::iterator e, time_t now);

    Clock clock_;
    std::list<Entry> entries_;    // most recently failed first
    bool full_reported_ = false;  // a refusal for want of room was logged
};

}  // namespace webapid
