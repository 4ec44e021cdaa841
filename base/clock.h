// Time that only moves forward: for timeouts and intervals, which a change of
// the wall clock (NTP, the date page) must not stretch or cut.
#pragma once
#include <cstdint>
#include <ctime>

namespace base {

// Milliseconds of CLOCK_MONOTONIC (since an arbitrary start, e.g. boot).
int64_t monotonic_ms();

// Whole seconds of the same clock, for timeouts counted in seconds.
time_t monotonic_seconds();

}  // namespace base
