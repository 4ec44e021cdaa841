// Parsed packages kept between reads and writes by name. A long-running
// daemon reads the same few packages on every page; each read parses a
// package again only when its file or its staged changes differ from the
// parsed copy. Writes stage through the same context: a page's many writes
// and its commit then read each package once, as the store tells that a tree
// its own saves changed still is its files (uci_package_current).
#pragma once

#include <mutex>

extern "C" {
#include "uci.h"
}

namespace nvtrans {

// The context to look "package.section.option" up in: one kept for the
// process, with the package freshly loaded unless neither UCI_CONFDIR/package
// nor UCI_SAVEDIR/package changed since it was parsed (device, inode, size,
// link count, modification and change times to the nanosecond, one stat
// each). A parse is trusted only once both files are older than the moment
// it began, so a write in the same clock tick as the parse is never missed.
// Null when no context can be made. The caller holds lock_cache() from this
// call until it is done with the context.
uci_context *cached_context(const char *path) noexcept;

// The cache is one for the process, whatever thread reads through it.
std::unique_lock<std::mutex> lock_cache();

// Drops package name (its tree and what the cache knows of it) from the
// cache's context ctx: after a change to it that failed halfway, so that
// nothing unsaved reaches a later save, and after a commit, which may replace
// the tree. The next use loads it afresh. The caller holds lock_cache().
void discard_package(uci_context *ctx, const char *name) noexcept;

}  // namespace nvtrans
