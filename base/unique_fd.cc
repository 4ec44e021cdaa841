#include "unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include "eintr.h"

namespace base {

void UniqueFd::reset(int fd)
{
    // close(2) is not retried: the descriptor is gone even when it reports EINTR.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

UniqueFd open_fd(const char *path, int flags, mode_t mode)
{
    if (!path) return UniqueFd();
    return UniqueFd(retry_eintr([&] { return ::open(path, flags | O_CLOEXEC, mode); }));
}

}  // namespace base
