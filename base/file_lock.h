// Whole-file advisory locks (flock) that are not lost to signals.
#pragma once

namespace base {

// flock(fd, operation), retried when a signal interrupts the wait. 0, or the
// errno value of the failure.
int lock_fd(int fd, int operation);

}  // namespace base
