/*
 * Opens streams with close-on-exec set on their descriptors and wraps them in owners that close
 * them; a pipe's owner also waits for its command.
 */
#include "stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "command.h"
#include "unique_fd.h"

namespace base {

UniqueFile open_file(const char *path, const char *mode)
{
    if (!path || !mode) return nullptr;
    // fopen's mode letters are few; "e" asks for O_CLOEXEC.
    char with_cloexec[8];
    // Leaves room for the mode, the added "e" and the NUL, so modes of up to six characters are
    // accepted.
    if (std::strlen(mode) + 2 > sizeof with_cloexec) return nullptr;
    std::snprintf(with_cloexec, sizeof with_cloexec, "%se", mode);
    return UniqueFile(std::fopen(path, with_cloexec));
}

UniqueFile adopt_fd(int fd, const char *mode)
{
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    FILE *f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return UniqueFile(f);
}

void PipeCloser::operator()(FILE *f) const
{
    std::fclose(f);
    wait_command(pid);
}

UniquePipe open_pipe(const char *command)
{
    if (!command) return nullptr;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return nullptr;
    UniqueFd read_end(fds[0]);
    pid_t pid = spawn_command(command, fds[1]);
    ::close(fds[1]);
    if (pid < 0) return nullptr;
    FILE *f = ::fdopen(read_end.get(), "r");
    if (!f) {
        read_end.reset();
        wait_command(pid);
        return nullptr;
    }
    // From here the stream owns the descriptor, so read_end must not close it as well.
    read_end.release();
    return UniquePipe(f, PipeCloser{pid});
}

UniqueDir open_dir(const char *path)
{
    if (!path) return nullptr;
    // opendir opens its descriptor close-on-exec.
    return UniqueDir(::opendir(path));
}

}  // namespace base
