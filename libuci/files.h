// The file handling a store needs to be safe against crashes and against
// other processes: whole-file reads, appends and rewrites under flock, and
// new files written whole and synced before they are renamed into place.
#pragma once
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "eintr.h"
#include "unique_fd.h"

namespace uci {

using Fd = base::UniqueFd;
using base::write_all;

// Files larger than this are refused rather than read into memory.
inline constexpr size_t kMaxFileSize = 16u << 20;

// 0 or an errno value (EFBIG for a file over kMaxFileSize). st, when given,
// receives the file's status.
int read_fd(int fd, std::string &out, struct stat *st = nullptr);
// Reads a regular file by its path (a package).
int read_file(const std::string &path, std::string &out);
// Packages up to this size are read in one system call.
inline constexpr size_t kFirstRead = 16384;

// How long a lock another process holds is waited for: then the operation
// fails (EWOULDBLOCK) rather than stall its caller, a daemon's event loop
// among them. Commits and saves hold locks for milliseconds.
inline constexpr int kLockWaitMs = 2000;

// Opens (creating) path and holds an exclusive flock on it; empty with errno
// set on failure.
Fd lock_file(const std::string &path);
// Opens an existing file and takes a flock (LOCK_SH or LOCK_EX) on it; 0 or
// an errno value (ENOENT for a missing file, fd then empty).
int open_locked(const std::string &path, int flags, int lock, Fd &fd);
// Reads a file under a shared lock; a missing file reads as empty.
int read_shared(const std::string &path, std::string &out);
// Opens path for appending (and reading) under an exclusive lock, creating
// the file (and its directory) when missing.
int open_append_locked(const std::string &path, Fd &fd);
// Replaces the contents of an open file.
int rewrite_fd(int fd, std::string_view data);
// Creates a directory and its parents (mode 0700 for new ones).
int make_dirs(const std::string &path);

// The file a path leads to once symbolic links are followed (a link to a
// missing file leads to that file). exists tells whether it is there; st is
// its status then.
int follow_links(const std::string &path, std::string &target, bool &exists, struct stat &st);
// Creates path (which must not exist) holding data with the given mode,
// owner and group, and syncs it; on failure nothing is left behind.
int write_new_file(const std::string &path, std::string_view data, mode_t mode, uid_t uid,
                   gid_t gid);
// The directory part of a path ("." for a bare name).
std::string dir_of(const std::string &path);
// Removes a file; a missing one is no error.
int remove_file(const std::string &path);

}  // namespace uci
