#include "discarded_output.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>

#include "clock.h"

namespace base {
namespace {

bool is_null_device(int fd)
{
    struct stat st;
    // The null device is character device 1:3 on Linux.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
           minor(st.st_rdev) == 3;
}

}  // namespace

bool stdout_discarded()
{
    static bool discarded = false;
    static int64_t checked_at = INT64_MIN;
    const int64_t now = monotonic_ms();
    if (checked_at == INT64_MIN || now - checked_at >= 1000) {
        discarded = is_null_device(STDOUT_FILENO);
        checked_at = now;
    }
    return discarded;
}

}  // namespace base
