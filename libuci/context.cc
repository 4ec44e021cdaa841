/*
 * Holds the state of a uci_context: the error code and text, the interned names, the config and
 * save directories, the extra delta paths and the loaded packages. load reads the save dir's
 * change file under its lock, then the package file. It records the file's identity and times in
 * Origin, then applies the delta-path changes and its own staged changes. origin_current and
 * package_current compare fresh stat results with Origin, so commit and callers can tell whether a
 * kept tree still matches its files. Errors go through fail, which sets ctx.err and the text and
 * returns the code, so callers can return fail(...) directly.
 */
#include "context.h"

#include "files.h"
#include "staging.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace uci {
namespace {

// The table follows the order of the UCI_ERR_ codes. A code outside 0..UCI_ERR_LAST-1 reads as
// UCI_ERR_UNKNOWN's text instead of indexing past the table.
const char *message(int code)
{
    static const char *const kMessages[] = {
        "Success",   "Out of memory", "Invalid argument", "Entry not found",
        "I/O error", "Parse error",   "Duplicate entry",  "Unknown error",
    };
    if (code < 0 || code >= UCI_ERR_LAST) code = UCI_ERR_UNKNOWN;
    return kMessages[code];
}

}  // namespace

// The text is "uci: " plus the code's message, followed by " (detail)" only when a detail is
// given. The previous text is replaced, not appended to.
int fail(uci_context &ctx, int code, std::string_view detail)
{
    ctx.err = code;
    ctx.err_text = std::string("uci: ") + message(code);
    if (!detail.empty()) ctx.err_text.append(" (").append(detail).append(")");
    return code;
}

int fail_parse(uci_context &ctx, const std::string &file, const ParseError &e)
{
    fail(ctx, UCI_ERR_PARSE, e.reason + " in " + file);
    ctx.err_text += " at line " + std::to_string(e.line) + ", byte " + std::to_string(e.byte);
    return UCI_ERR_PARSE;
}

int ok(uci_context &ctx)
{
    ctx.err = UCI_OK;
    return UCI_OK;
}

// A name is stored once, so equal names always get the same pointer back.
const char *intern(uci_context &ctx, std::string_view name)
{
    auto it = ctx.names.find(name);
    if (it == ctx.names.end()) it = ctx.names.emplace(name).first;
    return it->c_str();
}

namespace {

// Whether two paths name the same directory: the same text (but for
// trailing slashes) or the same directory reached another way.
bool same_dir(std::string_view a, std::string_view b)
{
    // The trim keeps a lone "/": "/tmp/.uci//" becomes "/tmp/.uci", while "/" stays "/". When
    // either stat fails, the paths do not count as the same directory.
    auto trim = [](std::string_view s) {
        while (s.size() > 1 && s.back() == '/')
            s.remove_suffix(1);
        return s;
    };
    if (trim(a) == trim(b)) return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(std::string(a).c_str(), &sa) == 0 && ::stat(std::string(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void add_delta_path(uci_context &ctx, const std::string &dir)
{
    // Leaving out the save dir and duplicates keeps load from applying the same change file twice.
    if (same_dir(dir, ctx.savedir)) return;
    for (const auto &d : ctx.delta_paths)
        if (same_dir(dir, d)) return;
    ctx.delta_paths.push_back(dir);
}

void set_savedir(uci_context &ctx, const std::string &dir)
{
    ctx.savedir = dir;
    // A delta path that is now the save dir is dropped, for the same reason.
    std::erase_if(ctx.delta_paths, [&](const std::string &d) { return same_dir(d, dir); });
}

std::string package_path(const uci_context &ctx, std::string_view name)
{
    return change_path(ctx.confdir, name);
}

// "/etc/config" and "wireless" give "/etc/config/wireless"; an empty dir gives "/wireless".
std::string change_path(const std::string &dir, std::string_view name)
{
    std::string p = dir;
    if (p.empty() || p.back() != '/') p.push_back('/');
    return p.append(name);
}

int read_package(uci_context &ctx, std::string_view name, uci_package &pkg, struct stat *st)
{
    if (!valid_package_name(name)) return fail(ctx, UCI_ERR_INVAL);
    std::string path = package_path(ctx, name);
    std::string text;
    int e = 0;
    // With st, the text and the status come from the same open file, so Origin describes exactly
    // what was parsed.
    if (st) {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        e = fd ? read_fd(fd.get(), text, st) : errno;
    } else {
        e = read_file(path, text);
    }
    if (e) {
        // A missing file, or a path component that is not a directory, means the package does not
        // exist; any other error is an I/O error naming the path.
        if (e == ENOENT || e == ENOTDIR) return fail(ctx, UCI_ERR_NOTFOUND);
        return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
    }
    pkg.name = name;
    ParseError perr;
    if (!parse_package(text, pkg, perr)) return fail_parse(ctx, path, perr);
    return ok(ctx);
}

uci_package *find_loaded(uci_context &ctx, std::string_view name)
{
    for (auto &p : ctx.packages)
        if (p->name == name) return p.get();
    return nullptr;
}

int load(uci_context &ctx, std::string_view name, uci_package *&pkg)
{
    // An already loaded package is returned without touching the files, even when they have
    // changed since.
    pkg = find_loaded(ctx, name);
    if (pkg) return ok(ctx);
    if (!valid_package_name(name)) return fail(ctx, UCI_ERR_INVAL);
    auto fresh = std::make_unique<uci_package>();
    // The save dir's changes are read first and their lock held while the
    // package is read, so that both come from the same side of a commit. An
    // unreadable change file stages nothing; the package still loads. A lock
    // that stays taken fails the load: the changes are there, only not now.
    std::string saved;
    Fd saved_lock;
    // The clock file times come from, read before the files: a write after
    // this moment carries this time or a later one.
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &began);
    struct stat saved_st {};
    bool saved_whole = true;
    // EWOULDBLOCK means the change file's lock is held. Any other error loads the package with no
    // staged changes of its own, and its origin is not known.
    if (int e = read_saved(ctx, name, saved_lock, saved, &saved_st)) {
        if (e == EWOULDBLOCK)
            return fail(ctx, UCI_ERR_IO, change_path(ctx.savedir, name) + ": " + std::strerror(e));
        saved.clear();
        saved_whole = false;
    }
    struct stat file_st {};
    if (int rc = read_package(ctx, name, *fresh, &file_st)) return rc;
    // The lock is released only once the package file has been read, never before.
    saved_lock = Fd();
    // A file touched in the clock tick of the load could change again
    // within it unseen: its tree is then never taken for current.
    auto before = [&](const timespec &t) {
        return t.tv_sec < began.tv_sec || (t.tv_sec == began.tv_sec && t.tv_nsec < began.tv_nsec);
    };
    Origin &o = fresh->origin;
    // The origin is known only when the whole change file was read (its size equals the text
    // read), there are no delta paths, and both of the file's times precede began. A file changed
    // at 100.5 s, when began is also 100.5 s, leaves it unknown.
    o.known = saved_whole && static_cast<uint64_t>(saved_st.st_size) == saved.size() &&
              ctx.delta_paths.empty() && before(file_st.st_mtim) && before(file_st.st_ctim);
    o.dev = file_st.st_dev;
    o.ino = file_st.st_ino;
    o.size = file_st.st_size;
    o.mtime = file_st.st_mtim;
    o.ctime = file_st.st_ctim;
    o.changes_ino = saved_st.st_ino;
    o.changes_len = saved_st.st_size;
    // Extra delta paths first, then our own save dir.
    std::string text;
    for (const auto &dir : ctx.delta_paths) {
        if (read_shared(change_path(dir, name), text) != 0 || text.empty()) continue;
        for (const auto &c : parse_changes(name, text))
            apply_change(*fresh, c);
    }
    // applied records only whether this dir's own changes altered the tree; commit rewrites a
    // current tree only when applied is set or changes are pending.
    for (const auto &c : parse_changes(name, saved))
        o.applied |= apply_change(*fresh, c);
    ctx.packages.push_back(std::move(fresh));
    pkg = ctx.packages.back().get();
    return ok(ctx);
}

// Destroys the package; pkg and any pointer into its tree are invalid afterwards.
void unload(uci_context &ctx, uci_package *pkg)
{
    ctx.packages.remove_if([&](const auto &p) { return p.get() == pkg; });
}

// Any difference in device, inode, size or times means the file was replaced or touched. A change
// file of a different length means changes were staged or emptied. At length 0 the inode is not
// compared, since a missing and an empty change file then read the same.
bool origin_current(const uci_context &ctx, const uci_package &pkg, const struct stat &file,
                    const struct stat &changes, uint64_t changes_len)
{
    const Origin &o = pkg.origin;
    auto same = [](const timespec &a, const timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (!o.known || !ctx.delta_paths.empty() || file.st_dev != o.dev || file.st_ino != o.ino ||
        file.st_size != o.size || !same(file.st_mtim, o.mtime) || !same(file.st_ctim, o.ctime))
        return false;
    if (changes_len != static_cast<uint64_t>(o.changes_len)) return false;
    return changes_len == 0 || changes.st_ino == o.changes_ino;
}

bool package_current(const uci_context &ctx, const uci_package &pkg)
{
    if (!pkg.origin.known) return false;
    // Asked before every read of a kept package: paths on the stack.
    char file_path[PATH_MAX], changes_path[PATH_MAX];
    auto path_in = [&](char(&out)[PATH_MAX], const std::string &dir) {
        const char *sep = !dir.empty() && dir.back() == '/' ? "" : "/";
        int n = std::snprintf(out, sizeof out, "%s%s%s", dir.c_str(), sep, pkg.name.c_str());
        return n > 0 && static_cast<size_t>(n) < sizeof out;
    };
    if (!path_in(file_path, ctx.confdir) || !path_in(changes_path, ctx.savedir)) return false;
    struct stat file {
    }, changes{};
    if (::stat(file_path, &file) != 0) return false;
    // A missing change file counts as an empty one; any other stat failure counts as not current.
    if (::stat(changes_path, &changes) != 0) {
        if (errno != ENOENT) return false;
        changes = {};
    }
    return origin_current(ctx, pkg, file, changes, static_cast<uint64_t>(changes.st_size));
}

// Replacing in place keeps the package's position in the list and destroys old. When old is not
// loaded, fresh is appended.
uci_package *replace_loaded(uci_context &ctx, uci_package *old, std::unique_ptr<uci_package> fresh)
{
    for (auto &p : ctx.packages) {
        if (p.get() == old) {
            p = std::move(fresh);
            return p.get();
        }
    }
    ctx.packages.push_back(std::move(fresh));
    return ctx.packages.back().get();
}

int list_configs(uci_context &ctx, std::vector<std::string> &names)
{
    names.clear();
    // closedir runs on every return path, the failing one included.
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(ctx.confdir.c_str()), ::closedir);
    if (!dir) return fail(ctx, UCI_ERR_NOTFOUND, ctx.confdir + ": " + std::strerror(errno));
    while (dirent *e = ::readdir(dir.get())) {
        std::string_view n = e->d_name;
        if (!valid_package_name(n)) continue;  // also skips "." entries, lock and temporary files
        struct stat st {};
        // stat follows links, so a link to a regular file is listed, while directories and other
        // non-regular entries are not.
        if (::stat(package_path(ctx, n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(n);
    }
    // readdir's order is unspecified, so the names are sorted before they are returned.
    std::sort(names.begin(), names.end());
    return ok(ctx);
}

}  // namespace uci
