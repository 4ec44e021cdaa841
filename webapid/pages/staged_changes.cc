#include "staged_changes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "eintr.h"
#include "file_lock.h"
#include "log.h"
#include "stream.h"
#include "unique_fd.h"

extern "C" {
#include "uci.h"
}

namespace webapid {
namespace {

constexpr int kLogSite = 1520;
// A change file's lock is waited for as long as the store waits for it.
constexpr int kLockWaitMs = 2000;

std::string change_path(const std::string &package)
{
    return std::string(UCI_SAVEDIR) + "/" + package;
}

// The change files of the save dir by package name (names starting with '.'
// are the store's own marks).
template <class F>
void for_each_change_file(F &&f)
{
    base::UniqueDir dir = base::open_dir(UCI_SAVEDIR);
    if (!dir) return;
    while (dirent *e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        if (::stat(change_path(e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            f(std::string(e->d_name), st);
    }
}

// The whole text of an open file; false on a read error.
bool read_all(int fd, std::string &out)
{
    out.clear();
    char buf[4096];
    for (uint64_t offset = 0;;) {
        long n = base::read_at(fd, buf, sizeof buf, offset);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
}

}  // namespace

void StagedChanges::record()
{
    before_.clear();
    for_each_change_file([&](const std::string &package, const struct stat &st) {
        if (st.st_size == 0) return;
        base::UniqueFd fd = base::open_fd(change_path(package).c_str(), O_RDONLY);
        std::string text;
        if (fd && read_all(fd.get(), text)) before_[package] = std::move(text);
    });
    recorded_ = true;
}

bool StagedChanges::withdraw()
{
    if (!recorded_) return true;
    bool all = true;
    for_each_change_file([&](const std::string &package, const struct stat &st) {
        auto it = before_.find(package);
        const std::string none;
        const std::string &before = it == before_.end() ? none : it->second;
        if (static_cast<uint64_t>(st.st_size) <= before.size()) return;  // nothing appended
        const std::string path = change_path(package);
        base::UniqueFd fd = base::open_fd(path.c_str(), O_RDWR);
        std::string now;
        int e = fd ? base::lock_fd_within(fd.get(), LOCK_EX, kLockWaitMs) : errno;
        if (!e && !read_all(fd.get(), now)) e = errno;
        if (e) {
            log_error("withdraw", kLogSite, "%s: %s\n", path.c_str(), std::strerror(e));
            all = false;
        } else if (now.size() > before.size() && now.compare(0, before.size(), before) == 0) {
            if (::ftruncate(fd.get(), static_cast<off_t>(before.size())) < 0) {
                log_error("withdraw", kLogSite + 1, "%s: %s\n", path.c_str(), std::strerror(errno));
                all = false;
            }
        } else if (now.size() > before.size()) {
            // Rewritten since (a commit, a revert): the request's lines cannot be told apart.
            log_error("withdraw", kLogSite + 2, "%s changed meanwhile; left as it is\n",
                      path.c_str());
            all = false;
        }
    });
    forget();
    return all;
}

void StagedChanges::forget()
{
    before_.clear();
    recorded_ = false;
}

}  // namespace webapid
