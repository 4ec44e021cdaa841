/*
 * Replaces a set of files together. begin makes a private work directory, stage writes each new
 * file there and syncs it, and commit writes a journal of name and target pairs, then renames each
 * staged file over its target. The journal's presence marks the commit point. finish, run by begin
 * and by finish_file_swap, completes the renames of a committed swap left by a crash and discards
 * an uncommitted one.
 */
#include "file_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "eintr.h"
#include "replace_file.h"
#include "stream.h"
#include "unique_fd.h"

namespace base {

namespace {

constexpr const char *kJournal = ".journal";

std::string parent_of(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "x" gives ".", "/x" gives "/", and "/etc/x" gives "/etc".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void sync_dir(const std::string &dir)
{
    UniqueFd fd = open_fd(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd) ::fsync(fd.get());
}

void remove_dir(const std::string &dir)
{
    if (UniqueDir d = open_dir(dir.c_str())) {
        while (const dirent *e = ::readdir(d.get())) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") ::unlink((dir + "/" + name).c_str());
        }
    }
    ::rmdir(dir.c_str());
    sync_dir(parent_of(dir));
}

// The journal's lines; false when it cannot be read or a line is malformed.
bool read_journal(const std::string &dir, std::vector<std::pair<std::string, std::string>> &out)
{
    UniqueFile f = open_file((dir + "/" + kJournal).c_str(), "r");
    if (!f) return false;
    char line[4096];
    while (std::fgets(line, sizeof line, f.get())) {
        std::string text = line;
        // A line with no newline, cut short by the 4096-byte buffer or by a crash during the
        // write, makes the whole journal unusable.
        if (text.empty() || text.back() != '\n') return false;
        text.pop_back();
        const auto tab = text.find('\t');
        if (tab == std::string::npos || tab == 0 || text.find('/') < tab) return false;
        out.emplace_back(text.substr(0, tab), text.substr(tab + 1));
    }
    return true;
}

// Renames what is still staged over its target; limit < 0: all of it.
int move_in(const std::string &dir, const std::vector<std::pair<std::string, std::string>> &files,
            int limit)
{
    int err = 0;
    for (const auto &[name, target] : files) {
        // With limit 2, two entries are tried and the third returns -EINTR. A negative limit never
        // reaches zero.
        if (limit-- == 0) return -EINTR;
        const std::string from = dir + "/" + name;
        // A staged file that an earlier run already renamed is gone, so a repeated pass skips it.
        if (::access(from.c_str(), F_OK) != 0) continue;  // moved before a crash
        if (std::rename(from.c_str(), target.c_str()) < 0) {
            // Keeps the first failure but goes on with the remaining renames.
            if (!err) err = -errno;
            continue;
        }
        sync_dir(parent_of(target));
    }
    return err;
}

int finish(const std::string &dir)
{
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) return 0;
    std::vector<std::pair<std::string, std::string>> files;
    const bool committed = ::access((dir + "/" + kJournal).c_str(), F_OK) == 0;
    if (committed) {
        if (!read_journal(dir, files)) return -EIO;  // kept: better stuck than mixed
        if (int err = move_in(dir, files, -1)) return err;
    }
    remove_dir(dir);
    return committed ? 1 : 0;
}

}  // namespace

FileSwap::~FileSwap()
{
    if (open_) abandon();
}

int FileSwap::begin()
{
    // A work directory left by an earlier run is finished or discarded first. finish's negative
    // errno is returned here as a positive one.
    if (int r = finish(dir_); r < 0) return -r;
    files_.clear();
    if (::mkdir(dir_.c_str(), 0700) < 0) return errno;
    open_ = true;
    return 0;
}

int FileSwap::stage(const std::string &name, std::string_view content, mode_t mode,
                    const std::string &target)
{
    if (!open_ || name.empty() || name.find('/') != std::string::npos || name == kJournal ||
        target.find('\n') != std::string::npos)
        return EINVAL;
    const std::string path = staged_path(name);
    UniqueFd fd = open_fd(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (!fd) return errno;
    // fchmod sets the mode exactly, since open's mode is cut by the umask and is ignored for a
    // file that already exists.
    int e = ::fchmod(fd.get(), mode) < 0 ? errno : 0;
    if (!e) e = write_all(fd.get(), content);
    if (!e && ::fsync(fd.get()) < 0) e = errno;
    if (e) return e;
    files_.emplace_back(name, target);
    return 0;
}

int FileSwap::commit()
{
    if (!open_) return EINVAL;
    // The staged files' directory entries are synced before the journal exists, because once it
    // exists the swap counts as committed.
    sync_dir(dir_);
    std::string journal;
    for (const auto &[name, target] : files_)
        journal += name + "\t" + target + "\n";
    if (int e = replace_file(dir_ + "/" + kJournal, journal, 0600)) return e;
    // The journal is made durable before any rename, so a crash mid-rename is always completed by
    // finish rather than discarded.
    sync_dir(dir_);
    open_ = false;  // from here on the new files win
    if (int err = move_in(dir_, files_, renames_before_cut)) return -err;
    remove_dir(dir_);
    return 0;
}

void FileSwap::abandon()
{
    open_ = false;
    remove_dir(dir_);
}

int finish_file_swap(const std::string &work_dir)
{
    return finish(work_dir);
}

}  // namespace base
