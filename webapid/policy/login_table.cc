#include "login_table.h"

#include <string.h>

#include <new>

namespace webapid {

bool LoginTable::admits(const char *address)
{
    return address && *address && strcmp(address, "127.0.0.1") != 0 &&
           strlen(address) <= kAddressMax;
}

void LoginTable::sweep(time_t now)
{
    if (last_sweep_ + 100 < now)
        for (Entry &e : entries_)
            e.last_seen = now;
    last_sweep_ = now;
    entries_.remove_if([now](const Entry &e) { return e.last_seen + kTimeout < now; });
}

LoginTable::Entry *LoginTable::find(const char *address)
{
    if (!address) return nullptr;
    for (Entry &e : entries_)
        if (e.address == address) return &e;
    return nullptr;
}

int LoginTable::refresh(const char *address)
{
    Entry *e = find(address);
    if (!e) return -1;
    e->last_seen = last_sweep_;
    return 0;
}

int LoginTable::add(const char *address)
{
    if (!address) return -1;
    if (refresh(address) == 0) return 0;
    try {
        std::string a(address);
        a.resize(std::min(a.size(), kAddressMax));
        entries_.push_front(Entry{std::move(a), last_sweep_});
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}

}  // namespace webapid
