#include "login_throttle.h"

#include "clock.h"

#include <algorithm>
#include <new>

namespace webapid {

time_t LoginThrottle::monotonic_clock()
{
    return base::monotonic_seconds();
}

std::list<LoginThrottle::Entry>::iterator LoginThrottle::lookup(const std::string &address)
{
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry &e) { return e.address == address; });
}

// Another failure of e: it becomes the most recently failed, and from the
// kFreeFailures-th on the address is locked, each time twice as long.
void LoginThrottle::fail(std::list<Entry>::iterator e, time_t now)
{
    entries_.splice(entries_.begin(), entries_, e);
    if (++e->failures < kFreeFailures) return;
    e->lockout = e->lockout == 0 ? kFirstLockout : std::min(e->lockout * 2, kLongestLockout);
    e->locked_until = now + e->lockout;
}

LoginThrottle::Lockout LoginThrottle::attempt(const std::string &address)
{
    time_t now = clock_();
    auto e = lookup(address);
    if (e == entries_.end() || e->lockout == 0 || now >= e->locked_until) return {};
    fail(e, now);
    Lockout l{true, !e->reported, e->lockout};
    e->reported = true;
    return l;
}

void LoginThrottle::failed(const std::string &address)
{
    time_t now = clock_();
    auto e = lookup(address);
    if (e == entries_.end()) {
        try {
            entries_.push_front(Entry{address});
        } catch (const std::bad_alloc &) {
            return;  // out of memory: this failure goes uncounted
        }
        if (entries_.size() > kMaxAddresses) entries_.pop_back();
        e = entries_.begin();
    }
    fail(e, now);
    e->reported = false;  // a lockout that starts now has not been logged
}

void LoginThrottle::succeeded(const std::string &address)
{
    auto e = lookup(address);
    if (e != entries_.end()) entries_.erase(e);
}

}  // namespace webapid
