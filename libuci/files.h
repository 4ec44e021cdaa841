// The file handling a store needs to be safe against crashes and against
// other processes: whole-file reads, appends and rewrites under flock, and
// replacing a file by writing a temporary beside it and renaming it over.
#pragma once
#include <string>
#include <string_view>

namespace uci {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd &&o) noexcept : fd_(o.release()) {}
    Fd &operator=(Fd &&o) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// Files larger than this are refused rather than read into memory.
inline constexpr size_t kMaxFileSize = 16u << 20;

// 0 or an errno value (EFBIG for a file over kMaxFileSize).
int read_fd(int fd, std::string &out);
// Reads a regular file by its path (a package).
int read_file(const std::string &path, std::string &out);
// Packages up to this size are read in one system call.
inline constexpr size_t kFirstRead = 16384;
int write_all(int fd, std::string_view data);

// Opens (creating) path and holds an exclusive flock on it.
Fd lock_file(const std::string &path);
// Reads a file under a shared lock; a missing file reads as empty.
int read_shared(const std::string &path, std::string &out);
// Appends data in one write under an exclusive lock, creating the file (and
// its directory) when missing.
int append_locked(const std::string &path, std::string_view data);
// Replaces the contents of an open file.
int rewrite_fd(int fd, std::string_view data);
// Writes data to a temporary file in path's directory, syncs it and renames
// it over path: a crash leaves the old or the new file, never a mix.
int replace_file(const std::string &path, std::string_view data);
// Creates a directory and its parents (mode 0700 for new ones).
int make_dirs(const std::string &path);

}  // namespace uci
