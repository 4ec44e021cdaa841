/*
 * Keeps the login list; sweep records the time that admit and add_session stamp on entries, and
 * drops idle ones.
 */
#include "login_table.h"

#include <string.h>

#include <new>

#include "browser_session.h"

namespace webapid {

bool LoginTable::admits(const char *address)
{
    return address && *address && strcmp(address, "127.0.0.1") != 0 &&
           strlen(address) <= kAddressMax;
}

void LoginTable::sweep(time_t now)
{
    // After a gap over 100 s, such as 1000 to 1101, every entry counts as seen now, so the gap
    // expires nobody.
    if (last_sweep_ + 100 < now)
        for (Entry &e : entries_)
            e.last_seen = now;
    last_sweep_ = now;
    // Strict less-than: an entry seen at 1060 with idle 60 survives a sweep at 1120 and goes at
    // 1121.
    entries_.remove_if([now](const Entry &e) { return e.last_seen + e.idle < now; });
}

LoginTable::Entry *LoginTable::find(const char *address)
{
    if (!address) return nullptr;
    for (Entry &e : entries_)
        if (e.address == address) return &e;
    return nullptr;
}

int LoginTable::admit(const char *address, std::optional<std::string_view> token)
{
    Entry *e = find(address);
    if (!e) return -1;
    // A refused token returns before last_seen is touched, so a wrong cookie keeps nothing alive.
    if (!e->session.empty() && !(token && same_token(*token, e->session))) return -1;
    e->last_seen = last_sweep_;
    return 0;
}

int LoginTable::add(const char *address)
{
    return add_session(address, {}, kTimeout);
}

int LoginTable::add_session(const char *address, std::string_view token, time_t idle)
{
    if (!address) return -1;
    try {
        Entry *e = find(address);
        if (!e) {
            std::string a(address);
            a.resize(std::min(a.size(), kAddressMax));
            entries_.push_front(Entry{std::move(a), last_sweep_, {}, kTimeout});
            e = &entries_.front();
        }
        e->last_seen = last_sweep_;
        e->session.assign(token);
        // An empty token makes a plain login, so it gets kTimeout whatever idle was given.
        e->idle = token.empty() ? kTimeout : idle;
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}

void LoginTable::remove(const char *address)
{
    if (Entry *e = find(address)) entries_.remove_if([e](const Entry &x) { return &x == e; });
}

}  // namespace webapid
