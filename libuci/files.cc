#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_lock.h"

namespace uci {

std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

int read_stat(int fd, const struct stat &st, std::string &out)
{
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > kMaxFileSize) return EFBIG;
    // Read straight into the string; one byte spare shows the end in one go.
    size_t len = 0;
    out.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    for (;;) {
        if (len == out.size()) out.resize(std::min(out.size() * 2, kMaxFileSize + 1));
        ssize_t n = ::read(fd, out.data() + len, out.size() - len);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return errno;
        }
        if (n == 0) {
            out.resize(len);
            return 0;
        }
        len += static_cast<size_t>(n);
        // A regular file that gave its whole stat size in a short read is
        // done; saves the read that would return 0.
        if (S_ISREG(st.st_mode) && st.st_size > 0 && len == static_cast<size_t>(st.st_size) &&
            len < out.size()) {
            out.resize(len);
            return 0;
        }
        if (len > kMaxFileSize) {
            out.clear();
            return EFBIG;
        }
    }
}

}  // namespace

int read_fd(int fd, std::string &out, struct stat *st)
{
    struct stat own {};
    if (!st) st = &own;
    if (::fstat(fd, st) < 0) return errno;
    return read_stat(fd, *st, out);
}

int read_file(const std::string &path, std::string &out)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return errno;
    // Most packages fit one read of kFirstRead bytes. A file read that
    // returns less than it was asked for has reached the end, so such a file
    // needs neither a stat nor a read that returns 0: system calls are the
    // largest cost of loading a small package.
    // (An uninitialised buffer: a string would clear all of it first.)
    std::unique_ptr<char[]> buf(new char[kFirstRead]);
    ssize_t n;
    do
        n = ::read(fd.get(), buf.get(), kFirstRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        out.clear();
        return errno;
    }
    if (static_cast<size_t>(n) < kFirstRead) {
        out.assign(buf.get(), static_cast<size_t>(n));
        return 0;
    }
    // A larger file: read it whole from the start, as read_fd does.
    if (::lseek(fd.get(), 0, SEEK_SET) < 0) return errno;
    return read_fd(fd.get(), out);
}

Fd lock_file(const std::string &path)
{
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) return fd;
    if (int e = base::lock_fd_within(fd.get(), LOCK_EX, kLockWaitMs)) {
        fd = Fd();
        errno = e;
    }
    return fd;
}

int open_locked(const std::string &path, int flags, int lock, Fd &fd)
{
    fd = Fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (!fd) return errno;
    if (int e = base::lock_fd_within(fd.get(), lock, kLockWaitMs)) {
        fd = Fd();
        return e;
    }
    return 0;
}

int read_shared(const std::string &path, std::string &out)
{
    out.clear();
    Fd fd;
    if (int e = open_locked(path, O_RDONLY, LOCK_SH, fd)) return e == ENOENT ? 0 : e;
    return read_fd(fd.get(), out);
}

int open_append_locked(const std::string &path, Fd &fd)
{
    fd = Fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd && errno == ENOENT) {
        if (int e = make_dirs(dir_of(path))) return e;
        fd = Fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    }
    if (!fd) return errno;
    if (int e = base::lock_fd_within(fd.get(), LOCK_EX, kLockWaitMs)) {
        fd = Fd();
        return e;
    }
    return 0;
}

int rewrite_fd(int fd, std::string_view data)
{
    if (::ftruncate(fd, 0) < 0 || ::lseek(fd, 0, SEEK_SET) < 0) return errno;
    return write_all(fd, data);
}

int make_dirs(const std::string &path)
{
    if (path.empty()) return ENOENT;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string parent = dir_of(path);
    if (parent != path)
        if (int e = make_dirs(parent)) return e;
    if (::mkdir(path.c_str(), 0700) < 0 && errno != EEXIST) return errno;
    return 0;
}

int follow_links(const std::string &path, std::string &target, bool &exists, struct stat &st)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(target.c_str(), &st) < 0) {
            if (errno != ENOENT) return errno;
            exists = false;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return 0;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // changed meanwhile
        link.resize(static_cast<size_t>(n));
        target = link.starts_with('/') ? link : dir_of(target) + "/" + link;
    }
    return ELOOP;
}

int write_new_file(const std::string &path, std::string_view data, mode_t mode, uid_t uid,
                   gid_t gid)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return errno;
    int e = write_all(fd.get(), data);
    // The owner first: changing it may clear set-id bits that the mode restores.
    if (!e && (uid != ::geteuid() || gid != ::getegid()) && ::fchown(fd.get(), uid, gid) < 0 &&
        errno != EPERM)
        e = errno;
    if (!e && ::fchmod(fd.get(), mode) < 0) e = errno;
    if (!e && ::fsync(fd.get()) < 0) e = errno;
    if (!e && ::close(fd.release()) < 0) e = errno;
    if (e) ::unlink(path.c_str());
    return e;
}

int remove_file(const std::string &path)
{
    return ::unlink(path.c_str()) < 0 && errno != ENOENT ? errno : 0;
}

}  // namespace uci
