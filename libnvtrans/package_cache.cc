#include "package_cache.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace nvtrans {
namespace {

struct FileKey {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    nlink_t nlink = 0;
    timespec mtime{}, ctime{};

    static FileKey of(const std::string &path)
    {
        FileKey k;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return k;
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
    bool settled = false;  // both files older than the parse
};

struct Cache {
    uci_context *ctx = uci_alloc_context();
    std::map<std::string, Entry, std::less<>> entries;
    ~Cache()
    {
        if (ctx) uci_free_context(ctx);
    }
};

uci_package *loaded(uci_context *ctx, const std::string &name)
{
    uci_ptr ptr{};
    std::string text = name;
    // A package-only lookup of a loaded package does not load it again.
    if (uci_lookup_ptr(ctx, &ptr, text.data(), false) != UCI_OK) return nullptr;
    return ptr.p;
}

}  // namespace

uci_context *cached_context(const char *path)
{
    static Cache cache;
    if (!cache.ctx || !path) return cache.ctx;
    const char *dot = std::strchr(path, '.');
    std::string name(path, dot ? static_cast<std::size_t>(dot - path) : std::strlen(path));
    if (name.empty()) return cache.ctx;

    // The clock file times come from, read before the stats: a write after
    // this moment carries this time or a later one.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Entry fresh{FileKey::of(std::string(UCI_CONFDIR) + "/" + name),
                FileKey::of(std::string(UCI_SAVEDIR) + "/" + name), false};
    auto it = cache.entries.find(name);
    if (it != cache.entries.end() && it->second.settled && it->second.file == fresh.file &&
        it->second.changes == fresh.changes)
        return cache.ctx;
    // Only lookups through this context load packages into it.
    if (it != cache.entries.end())
        if (uci_package *pkg = loaded(cache.ctx, name)) uci_unload(cache.ctx, pkg);
    fresh.settled = fresh.file.older_than(now) && fresh.changes.older_than(now);
    cache.entries[name] = fresh;
    return cache.ctx;
}

}  // namespace nvtrans
