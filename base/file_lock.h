// Whole-file advisory locks (flock) that are not lost to signals.
#pragma once

namespace base {

// flock(fd, operation), retried when a signal interrupts the wait. 0, or the
// errno value of the failure.
int lock_fd(int fd, int operation);

// The same, but waits at most timeout_ms for a lock another process holds:
// EWOULDBLOCK once that time has passed. Polls (flock has no timeout of its
// own), first at short intervals so that a lock held for a moment costs little.
int lock_fd_within(int fd, int operation, int timeout_ms);

}  // namespace base
