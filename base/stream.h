// Owners of stdio streams, pipes to commands and directory streams. Every one
// is opened close-on-exec, so it never leaks into the commands a process runs.
#pragma once
#include <dirent.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>

namespace base {

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// Closes the read end, then waits for the command: a command that still
// writes when the caller stops reading early ends on SIGPIPE.
struct PipeCloser {
    pid_t pid = -1;
    void operator()(FILE *f) const;
};
using UniquePipe = std::unique_ptr<FILE, PipeCloser>;

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// fopen with close-on-exec; empty for a null path or mode.
UniqueFile open_file(const char *path, const char *mode);

// Adopts fd (closed on failure) as a stream.
UniqueFile adopt_fd(int fd, const char *mode);

// The standard output of command, for reading (started as run_command in
// command.h starts it: without a shell when it is plain words); empty when it
// cannot be started.
UniquePipe open_pipe(const char *command);

UniqueDir open_dir(const char *path);

}  // namespace base
