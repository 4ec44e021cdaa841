#include "discarded_output.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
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

// Atomics: the libraries that ask may be called from several threads; two
// threads checking at once both store the same answer. 32-bit values, which
// every target can update without a lock.
bool stdout_discarded()
{
    static std::atomic<bool> discarded{false};
    static std::atomic<int32_t> checked_in{-1};  // second of the last check
    const auto now = static_cast<int32_t>(monotonic_seconds());
    if (checked_in.load(std::memory_order_relaxed) != now) {
        discarded.store(is_null_device(STDOUT_FILENO), std::memory_order_relaxed);
        checked_in.store(now, std::memory_order_relaxed);
    }
    return discarded.load(std::memory_order_relaxed);
}

}  // namespace base
