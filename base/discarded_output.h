// Debug text for standard output costs its formatting even when the output is
// the null device, as it is for a daemon: callers ask first.
#pragma once

namespace base {

// True when standard output is the null device. The answer is kept until the
// monotonic clock's second changes, so a process that points its output
// elsewhere is followed within a second; until then its text still goes to
// the old destination or is skipped.
bool stdout_discarded();

}  // namespace base
