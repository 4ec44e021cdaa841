#include "file_lock.h"

#include <sys/file.h>

#include "eintr.h"

namespace base {

int lock_fd(int fd, int operation)
{
    return retry_eintr([&] { return ::flock(fd, operation); }) < 0 ? errno : 0;
}

}  // namespace base
