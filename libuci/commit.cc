#include "commit.h"

#include "context.h"
#include "files.h"
#include "writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace uci {
namespace {

int io_error(uci_context &ctx, const std::string &path, int e)
{
    return fail(ctx, UCI_ERR_IO, path + ": " + std::strerror(e));
}

// The file a commit replaces (the one a symbolic link leads to), its status,
// and the name its new version is written under before the rename.
struct PackageFile {
    std::string path;
    std::string fresh;
    bool exists = false;
    struct stat st {};
};

int find_package_file(const uci_context &ctx, std::string_view name, PackageFile &f)
{
    if (int e = follow_links(package_path(ctx, name), f.path, f.exists, f.st)) return e;
    size_t slash = f.path.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    f.fresh = f.path.substr(0, base) + "." + f.path.substr(base) + ".new";
    return 0;
}

// The change file's second name while its changes are being committed.
std::string mark_path(const uci_context &ctx, std::string_view name)
{
    return change_path(ctx.savedir, "." + std::string(name) + ".commit");
}

// 0 with present set, or an errno value other than ENOENT.
int file_present(const std::string &path, bool &present)
{
    struct stat st {};
    present = ::lstat(path.c_str(), &st) == 0;
    return present || errno == ENOENT ? 0 : errno;
}

// Whether a change file with status st carries the mark (a hard link of its
// own, not of some other file).
bool marked(const uci_context &ctx, std::string_view name, const struct stat &st)
{
    if (st.st_nlink < 2) return false;
    struct stat mark {};
    return ::lstat(mark_path(ctx, name).c_str(), &mark) == 0 && mark.st_ino == st.st_ino &&
           mark.st_dev == st.st_dev;
}

// The save dir's change file, locked exclusively, with its text and status;
// fd stays empty when there is none.
struct ChangeFile {
    std::string path;
    Fd fd;
    std::string text;
    struct stat st {};
};

// Takes the package lock and the change file's lock, finds the package file
// and finishes what a killed commit left behind: changes that its rename
// already put in the package are emptied, then the mark goes, then its new
// file (in this order, so that a settle killed halfway still reads right).
int lock_and_settle(uci_context &ctx, std::string_view name, Fd &lock, ChangeFile &changes,
                    PackageFile &file)
{
    std::string lock_path = change_path(ctx.confdir, "." + std::string(name) + ".lock");
    lock = lock_file(lock_path);
    if (!lock) return io_error(ctx, lock_path, errno);
    changes.path = change_path(ctx.savedir, name);
    if (int e = open_locked(changes.path, O_RDWR, LOCK_EX, changes.fd))
        if (e != ENOENT) return io_error(ctx, changes.path, e);
    if (changes.fd)
        if (int e = read_fd(changes.fd.get(), changes.text, &changes.st))
            return io_error(ctx, changes.path, e);
    std::string pkg_path = package_path(ctx, name);
    if (int e = find_package_file(ctx, name, file)) return io_error(ctx, pkg_path, e);

    if (changes.fd && marked(ctx, name, changes.st)) {
        bool unfinished = false;
        if (int e = file_present(file.fresh, unfinished)) return io_error(ctx, file.fresh, e);
        if (!unfinished) {
            if (int e = rewrite_fd(changes.fd.get(), "")) return io_error(ctx, changes.path, e);
            changes.text.clear();
        }
        std::string mark = mark_path(ctx, name);
        if (int e = remove_file(mark)) return io_error(ctx, mark, e);
    }
    if (int e = remove_file(file.fresh)) return io_error(ctx, file.fresh, e);
    return UCI_OK;
}

int set_mark(const uci_context &ctx, std::string_view name, const std::string &changes)
{
    std::string mark = mark_path(ctx, name);
    if (::link(changes.c_str(), mark.c_str()) == 0) return 0;
    if (errno != EEXIST) return errno;
    // A mark left on a change file that has since been removed.
    if (int e = remove_file(mark)) return e;
    return ::link(changes.c_str(), mark.c_str()) < 0 ? errno : 0;
}

// Steps 3 to 5: the package file replaced by data. With mark_changes the
// change file is marked before the rename (and the mark left for the
// caller to remove once the change file is emptied).
int replace_package(uci_context &ctx, std::string_view name, const PackageFile &file,
                    std::string_view data, const ChangeFile *mark_changes)
{
    mode_t mode = file.exists ? file.st.st_mode & 07777 : 0644;
    uid_t uid = file.exists ? file.st.st_uid : ::geteuid();
    gid_t gid = file.exists ? file.st.st_gid : ::getegid();
    if (int e = write_new_file(file.fresh, data, mode, uid, gid))
        return io_error(ctx, file.fresh, e);
    if (mark_changes) {
        if (int e = set_mark(ctx, name, mark_changes->path)) {
            ::unlink(file.fresh.c_str());
            return io_error(ctx, mark_path(ctx, name), e);
        }
    }
    if (::rename(file.fresh.c_str(), file.path.c_str()) < 0) {
        int e = errno;
        // Not committed: the mark goes first, as in a settle.
        if (mark_changes) ::unlink(mark_path(ctx, name).c_str());
        ::unlink(file.fresh.c_str());
        return io_error(ctx, file.path, e);
    }
    return 0;
}

}  // namespace

int lock_package(uci_context &ctx, const std::string &name, Fd &lock)
{
    ChangeFile changes;
    PackageFile file;
    return lock_and_settle(ctx, name, lock, changes, file);
}

bool changes_committed(const uci_context &ctx, std::string_view name, const struct stat &st)
{
    if (!marked(ctx, name, st)) return false;
    PackageFile file;
    bool unfinished = true;
    // When in doubt the changes count as staged, as before any commit.
    if (find_package_file(ctx, name, file) || file_present(file.fresh, unfinished)) return false;
    return !unfinished;
}

int commit(uci_context &ctx, uci_package *&pkg, bool overwrite)
{
    if (!pkg || !valid_package_name(pkg->name)) return fail(ctx, UCI_ERR_INVAL);
    const std::string name = pkg->name;
    Fd lock;
    ChangeFile changes;
    PackageFile file;
    if (int rc = lock_and_settle(ctx, name, lock, changes, file)) return rc;

    std::unique_ptr<uci_package> fresh;
    const uci_package *result = pkg;
    bool changed = overwrite;
    // A tree that still is the package file with every staged change is
    // written as it is: reading the package again would give the same.
    const uint64_t staged_len = changes.fd ? changes.text.size() : 0;
    if (!overwrite && file.exists && origin_current(ctx, *pkg, file.st, changes.st, staged_len)) {
        changed = pkg->origin.applied || !pkg->pending.empty();
    } else if (!overwrite) {
        fresh = std::make_unique<uci_package>();
        if (int rc = read_package(ctx, name, *fresh)) return rc;
        // The changes of the other change directories go in first, as a
        // load applies them; their files stay as they are.
        for (const auto &dir : ctx.delta_paths) {
            std::string path = change_path(dir, name), text;
            if (int e = read_shared(path, text)) return io_error(ctx, path, e);
            for (const auto &c : parse_changes(name, text))
                changed |= apply_change(*fresh, c);
        }
        for (const auto &c : parse_changes(name, changes.text))
            changed |= apply_change(*fresh, c);
        for (const auto &c : pkg->pending)
            changed |= apply_change(*fresh, c);
        result = fresh.get();
    }
    const bool staged = changes.fd && !changes.text.empty();
    if (changed)
        if (int rc = replace_package(ctx, name, file, write_package(*result, false),
                                     staged ? &changes : nullptr))
            return rc;
    if (staged) {
        if (int e = rewrite_fd(changes.fd.get(), "")) return io_error(ctx, changes.path, e);
        if (changed) {
            std::string mark = mark_path(ctx, name);
            if (int e = remove_file(mark)) return io_error(ctx, mark, e);
        }
    }
    pkg->pending.clear();
    pkg->origin.known = false;  // the files are new now
    if (fresh) pkg = replace_loaded(ctx, pkg, std::move(fresh));
    return ok(ctx);
}

int write_committed(uci_context &ctx, const uci_package &pkg)
{
    if (!valid_package_name(pkg.name)) return fail(ctx, UCI_ERR_INVAL);
    Fd lock;
    ChangeFile changes;
    PackageFile file;
    if (int rc = lock_and_settle(ctx, pkg.name, lock, changes, file)) return rc;
    if (int rc = replace_package(ctx, pkg.name, file, write_package(pkg, false), nullptr))
        return rc;
    return ok(ctx);
}

}  // namespace uci
