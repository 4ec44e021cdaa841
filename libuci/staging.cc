#include "staging.h"

#include "commit.h"
#include "context.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace uci {

int read_saved(const uci_context &ctx, std::string_view name, Fd &lock, std::string &text,
               struct stat *out)
{
    text.clear();
    struct stat own {};
    struct stat &st = out ? *out : own;
    st = {};
    if (int e = open_locked(change_path(ctx.savedir, name), O_RDONLY, LOCK_SH, lock))
        return e == ENOENT ? 0 : e;
    if (int e = read_fd(lock.get(), text, &st)) return e;
    if (st.st_nlink > 1 && changes_committed(ctx, name, st)) text.clear();
    return 0;
}

namespace {

// Appends lines to a change file that is open for appending and reading
// under its exclusive lock. A last line left without its line end (a writer
// cut off halfway) is ended first, so that it cannot swallow the first new
// change; a write that fails (a full file system) is taken back whole, so
// that no partial change stays behind to be committed later.
int append_changes(int fd, std::string &lines)
{
    struct stat st {};
    if (::fstat(fd, &st) < 0) return errno;
    if (st.st_size > 0) {
        char last = '\n';
        if (base::read_at(fd, &last, 1, static_cast<uint64_t>(st.st_size - 1)) < 0) return errno;
        if (last != '\n') lines.insert(0, 1, '\n');
    }
    int e = write_all(fd, lines);
    if (e && ::ftruncate(fd, st.st_size) < 0) {
        // The error of the write is the one to report.
    }
    return e;
}

}  // namespace

int save(uci_context &ctx, uci_package &pkg)
{
    if (pkg.pending.empty()) return ok(ctx);
    std::string lines;
    for (const auto &c : pkg.pending)
        lines += format_change(pkg.name, c);
    std::string path = change_path(ctx.savedir, pkg.name);
    Fd fd;
    int e = open_append_locked(path, fd);
    struct stat st {};
    if (!e && ::fstat(fd.get(), &st) < 0) e = errno;
    if (!e && st.st_nlink > 1) {
        // A killed commit's mark: appending now could mix new changes with
        // committed ones. Settle under the package lock first.
        fd = Fd();
        Fd lock;
        if (int rc = lock_package(ctx, pkg.name, lock)) return rc;
        e = open_append_locked(path, fd);
    }
    // The tree stays current when the file held exactly what it was built
    // from: it then holds that and these lines.
    Origin &o = pkg.origin;
    const bool in_step =
        !e && o.known && st.st_nlink <= 1 &&
        (st.st_size == 0 ? o.changes_len == 0
                         : st.st_ino == o.changes_ino && st.st_size == o.changes_len);
    if (!e) e = append_changes(fd.get(), lines);
    o.known = in_step && !e;
    if (o.known) {
        o.changes_ino = st.st_ino;
        o.changes_len = st.st_size + static_cast<off_t>(lines.size());
        o.applied = true;
    }
    if (e) return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
    pkg.pending.clear();
    return ok(ctx);
}

int staged_changes(uci_context &ctx, std::string_view name, std::vector<Change> &out)
{
    out.clear();
    if (!valid_package_name(name)) return fail(ctx, UCI_ERR_INVAL);
    std::string text;
    for (const auto &dir : ctx.delta_paths) {
        std::string path = change_path(dir, name);
        if (int e = read_shared(path, text))
            return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
        for (auto &c : parse_changes(name, text))
            out.push_back(std::move(c));
    }
    Fd lock;
    if (int e = read_saved(ctx, name, lock, text))
        return fail(ctx, UCI_ERR_IO, change_path(ctx.savedir, name) + ": " + std::strerror(e));
    for (auto &c : parse_changes(name, text))
        out.push_back(std::move(c));
    if (uci_package *pkg = find_loaded(ctx, name))
        out.insert(out.end(), pkg->pending.begin(), pkg->pending.end());
    return ok(ctx);
}

namespace {

bool matches(const Change &c, const char *section, const char *option)
{
    if (section && c.section != section) return false;
    return !option || c.option == option;
}

}  // namespace

int revert(uci_context &ctx, uci_ptr &ptr)
{
    if (!ptr.package || !valid_package_name(ptr.package)) return fail(ctx, UCI_ERR_INVAL);
    std::string name = ptr.package;
    // The section as staged changes name it: resolved @type[N] or as given.
    std::string section = ptr.s ? ptr.s->name : (ptr.section ? ptr.section : "");
    std::string option = ptr.option ? ptr.option : "";
    const char *sec = ptr.section ? section.c_str() : nullptr;
    const char *opt = ptr.option ? option.c_str() : nullptr;

    // Under the package lock, so that no killed commit's changes are taken
    // for staged ones.
    Fd pkg_lock;
    if (int rc = lock_package(ctx, name, pkg_lock)) return rc;
    std::string path = change_path(ctx.savedir, name);
    Fd lock;
    if (int e = open_locked(path, O_RDWR, LOCK_EX, lock); e && e != ENOENT) {
        return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
    } else if (lock) {
        std::string text;
        if (int e = read_fd(lock.get(), text))
            return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
        std::string kept;
        for (const auto &c : parse_changes(name, text))
            if (!matches(c, sec, opt)) kept += format_change(name, c);
        if (int e = rewrite_fd(lock.get(), kept))
            return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
    }
    lock = Fd();
    pkg_lock = Fd();

    std::vector<Change> pending;
    if (uci_package *pkg = find_loaded(ctx, name)) {
        for (auto &c : pkg->pending)
            if (!matches(c, sec, opt)) pending.push_back(std::move(c));
        unload(ctx, pkg);
    }
    ptr.p = nullptr;
    ptr.s = nullptr;
    ptr.o = nullptr;
    ptr.section = nullptr;
    ptr.option = nullptr;
    uci_package *pkg = nullptr;
    if (int rc = load(ctx, name, pkg)) return rc;
    for (auto &c : pending)
        if (apply_change(*pkg, c)) pkg->pending.push_back(std::move(c));
    ptr.p = pkg;
    return ok(ctx);
}

}  // namespace uci
