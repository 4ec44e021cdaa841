// Time that only moves forward: for timeouts and intervals, which a change of
// the wall clock (NTP, the date page) must not stretch or cut.
#pragma once
#include <cstdint>

namespace base {

// Milliseconds of CLOCK_MONOTONIC (since an arbitrary start, e.g. boot).
int64_t monotonic_ms();

}  // namespace base
