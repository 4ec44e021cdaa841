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

bool LoginThrottle::locked(const Entry &e, time_t now)
{
    return e.lockout != 0 && now < e.locked_until;
}

// The least recently failed entry that is not locked, or end() when every entry is.
std::list<LoginThrottle::Entry>::iterator LoginThrottle::droppable(time_t now)
{
    for (auto e = entries_.end(); e != entries_.begin();)
        if (!locked(*--e, now)) return e;
    return entries_.end();
}

LoginThrottle::Lockout LoginThrottle::attempt(const std::string &address)
{
    time_t now = clock_();
    auto e = lookup(address);
    if (e == entries_.end()) {
        // A full table of locked addresses has no room to count a new one, and
        // dropping a lockout to make room would let rotating addresses end it.
        if (entries_.size() < kMaxAddresses || droppable(now) != entries_.end()) {
            full_reported_ = false;
            return {};
        }
        time_t soonest = kLongestLockout;
        for (const Entry &l : entries_)
            soonest = std::min(soonest, l.locked_until - now);
        Lockout l{true, !full_reported_, soonest};
        full_reported_ = true;
        return l;
    }
    if (!locked(*e, now)) return {};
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
        // Over the limit, the least recently failed unlocked entry goes; when
        // all the others are locked that is the new one (attempt() refuses
        // such an address before its password is checked anyway).
        if (entries_.size() > kMaxAddresses) {
            bool self = droppable(now) == entries_.begin();
            entries_.erase(droppable(now));
            if (self) return;
        }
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
