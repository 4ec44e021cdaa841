#include "package_cache.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "uci_access.h"

namespace nvtrans {
namespace {

struct FileKey {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    nlink_t nlink = 0;
    timespec mtime{}, ctime{};

    static FileKey of(const char *path)
    {
        FileKey k;
        struct stat st;
        if (::stat(path, &st) != 0) return k;
        k.exists = true;
        k.dev = st.st_dev;
        k.ino = st.st_ino;
        k.size = st.st_size;
        k.nlink = st.st_nlink;
        k.mtime = st.st_mtim;
        k.ctime = st.st_ctim;
        return k;
    }
    bool operator==(const FileKey &o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               nlink == o.nlink && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // True when the file was last touched before when.
    bool older_than(const timespec &when) const
    {
        auto before = [&](const timespec &t) {
            return t.tv_sec < when.tv_sec || (t.tv_sec == when.tv_sec && t.tv_nsec < when.tv_nsec);
        };
        return !exists || (before(mtime) && before(ctime));
    }
};

struct Entry {
    FileKey file, changes;
    bool settled = false;        // both files older than the parse
    uci_package *pkg = nullptr;  // the tree in the context, once loaded
};

struct Cache {
    uci_context *ctx = uci_alloc_context();
    std::map<std::string, Entry, std::less<>> entries;
    ~Cache()
    {
        if (ctx) uci_free_context(ctx);
    }
};

uci_package *loaded(uci_context *ctx, std::string_view name)
{
    char text[PATH_MAX];
    if (name.size() >= sizeof text) return nullptr;
    name.copy(text, name.size());
    text[name.size()] = '\0';
    uci_ptr ptr{};
    // A package-only lookup of a loaded package does not load it again.
    if (uci_lookup_ptr(ctx, &ptr, text, false) != UCI_OK) return nullptr;
    return ptr.p;
}

// dir/name into out; false when it does not fit.
bool file_path(char (&out)[PATH_MAX], const char *dir, std::string_view name)
{
    int n =
        std::snprintf(out, sizeof out, "%s/%.*s", dir, static_cast<int>(name.size()), name.data());
    return n > 0 && static_cast<std::size_t>(n) < sizeof out;
}

std::mutex cache_mutex;

}  // namespace

std::unique_lock<std::mutex> lock_cache()
{
    return std::unique_lock<std::mutex>(cache_mutex);
}

namespace {

Cache &the_cache()
{
    static Cache cache;
    return cache;
}

std::map<std::string, Entry, std::less<>> &cache_entries()
{
    return the_cache().entries;
}

}  // namespace

uci_context *cached_context(const char *path) noexcept
{
    Cache &cache = the_cache();
    if (!cache.ctx || !path) return cache.ctx;
    const char *dot = std::strchr(path, '.');
    std::string_view name(path, dot ? static_cast<std::size_t>(dot - path) : std::strlen(path));
    char file[PATH_MAX], changes[PATH_MAX];
    if (name.empty() || !file_path(file, UCI_CONFDIR, name) ||
        !file_path(changes, UCI_SAVEDIR, name))
        return cache.ctx;

    auto it = cache.entries.find(name);
    // A tree is still its files when the store says so, also after the
    // writes of this process changed both (a store that cannot tell always
    // says no: then the files' status decides).
    if (it != cache.entries.end() && it->second.pkg &&
        uci_access::package_current(cache.ctx, it->second.pkg))
        return cache.ctx;
    // The clock file times come from, read before the stats: a write after
    // this moment carries this time or a later one.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Entry fresh{FileKey::of(file), FileKey::of(changes), false};
    if (it != cache.entries.end() && it->second.settled && it->second.file == fresh.file &&
        it->second.changes == fresh.changes)
        return cache.ctx;
    // Only lookups through this context load packages into it.
    if (it != cache.entries.end())
        if (uci_package *pkg = loaded(cache.ctx, name)) uci_unload(cache.ctx, pkg);
    fresh.settled = fresh.file.older_than(now) && fresh.changes.older_than(now);
    try {
        if (it == cache.entries.end()) it = cache.entries.emplace(name, fresh).first;
        it->second = fresh;
    } catch (const std::bad_alloc &) {
        return nullptr;  // without an entry the package could not be known fresh
    }
    it->second.pkg = loaded(cache.ctx, name);  // loads it (null: none to load)
    return cache.ctx;
}

void discard_package(uci_context *ctx, const char *name) noexcept
{
    if (!ctx || !name) return;
    auto it = cache_entries().find(std::string_view(name));
    if (it != cache_entries().end()) cache_entries().erase(it);
    if (uci_package *pkg = loaded(ctx, name)) uci_unload(ctx, pkg);
}

}  // namespace nvtrans
