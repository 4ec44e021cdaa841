// Owners of stdio streams, pipes to commands and directory streams. Every one
// is opened close-on-exec, so it never leaks into the commands a process runs.
#pragma once
#include <dirent.h>

#include <cstdio>
#include <memory>

namespace base {

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// pclose waits for the command. Callers that stop reading early close the
// stream first, so a command that still writes ends on SIGPIPE.
struct PipeCloser {
    void operator()(FILE *f) const { ::pclose(f); }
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

// The output of command run through the shell, for reading; empty when the
// shell cannot be started.
UniquePipe open_pipe(const char *command);

UniqueDir open_dir(const char *path);

}  // namespace base
