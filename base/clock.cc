/*
 * Reads CLOCK_MONOTONIC as milliseconds, and as whole seconds truncated from those milliseconds.
 */
#include "clock.h"

#include <ctime>

namespace base {

int64_t monotonic_ms()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // tv_sec 5 and tv_nsec 250000000 give 5250.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

time_t monotonic_seconds()
{
    return static_cast<time_t>(monotonic_ms() / 1000);
}

}  // namespace base
