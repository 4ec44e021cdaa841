#include "commit.h"

#include "context.h"
#include "files.h"
#include "writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace uci {
namespace {

int io_error(uci_context &ctx, const std::string &path, int e)
{
    return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
}

// Opens and locks the change file; a missing one leaves fd empty.
int open_changes(uci_context &ctx, const std::string &name, Fd &fd, std::string &text)
{
    std::string path = change_path(ctx.savedir, name);
    fd = Fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? UCI_OK : io_error(ctx, path, errno);
    while (::flock(fd.get(), LOCK_EX) < 0)
        if (errno != EINTR) return io_error(ctx, path, errno);
    if (int e = read_fd(fd.get(), text)) return io_error(ctx, path, e);
    return UCI_OK;
}

}  // namespace

int lock_package(uci_context &ctx, const std::string &name, Fd &lock)
{
    std::string path = change_path(ctx.confdir, "." + name + ".lock");
    lock = lock_file(path);
    return lock ? UCI_OK : io_error(ctx, path, errno);
}

int commit(uci_context &ctx, uci_package *&pkg, bool overwrite)
{
    if (!pkg || !valid_package_name(pkg->name)) return fail(ctx, UCI_ERR_INVAL);
    const std::string name = pkg->name;
    Fd lock, changes;
    std::string text;
    if (int rc = lock_package(ctx, name, lock)) return rc;
    if (int rc = open_changes(ctx, name, changes, text)) return rc;

    std::unique_ptr<uci_package> fresh;
    const uci_package *result = pkg;
    bool changed = overwrite;
    if (!overwrite) {
        fresh = std::make_unique<uci_package>();
        if (int rc = read_package(ctx, name, *fresh)) return rc;
        for (const auto &c : parse_changes(name, text))
            changed |= apply_change(*fresh, c);
        for (const auto &c : pkg->pending)
            changed |= apply_change(*fresh, c);
        result = fresh.get();
    }
    if (changed) {
        std::string path = package_path(ctx, name);
        if (int e = replace_file(path, write_package(*result, false)))
            return io_error(ctx, path, e);
    }
    if (changes && !text.empty())
        if (int e = rewrite_fd(changes.get(), ""))
            return io_error(ctx, change_path(ctx.savedir, name), e);
    pkg->pending.clear();
    if (fresh) pkg = replace_loaded(ctx, pkg, std::move(fresh));
    return ok(ctx);
}

int write_committed(uci_context &ctx, const uci_package &pkg)
{
    if (!valid_package_name(pkg.name)) return fail(ctx, UCI_ERR_INVAL);
    Fd lock;
    if (int rc = lock_package(ctx, pkg.name, lock)) return rc;
    std::string path = package_path(ctx, pkg.name);
    if (int e = replace_file(path, write_package(pkg, false))) return io_error(ctx, path, e);
    return ok(ctx);
}

}  // namespace uci
