#include "file_lock.h"

#include <sys/file.h>
#include <time.h>

#include <algorithm>

#include "clock.h"
#include "eintr.h"

namespace base {

int lock_fd(int fd, int operation)
{
    return retry_eintr([&] { return ::flock(fd, operation); }) < 0 ? errno : 0;
}

int lock_fd_within(int fd, int operation, int timeout_ms)
{
    const int64_t deadline = monotonic_ms() + timeout_ms;
    // 1 ms at first, doubling up to 16 ms: a commit holds a lock for about a
    // millisecond, and a waiter should not sleep through many of them.
    long pause_us = 1000;
    for (;;) {
        if (retry_eintr([&] { return ::flock(fd, operation | LOCK_NB); }) == 0) return 0;
        if (errno != EWOULDBLOCK) return errno;
        const int64_t left = deadline - monotonic_ms();
        if (left <= 0) return EWOULDBLOCK;
        const long sleep_us = std::min<long>(pause_us, static_cast<long>(left) * 1000);
        timespec pause{sleep_us / 1000000, (sleep_us % 1000000) * 1000};
        while (::nanosleep(&pause, &pause) < 0 && errno == EINTR) {
        }
        pause_us = std::min(pause_us * 2, 16000L);
    }
}

}  // namespace base
