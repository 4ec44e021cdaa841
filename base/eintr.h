// System calls retried when a signal interrupts them, and whole reads and
// writes built on them.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

// Calls call() again while it fails with EINTR; returns its last result.
template <class Call>
auto retry_eintr(Call call) -> decltype(call())
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Reads up to len bytes at offset (pread), going on after short reads until
// len bytes or the end. The count read, or -1 on an error.
long read_at(int fd, void *buf, std::size_t len, uint64_t offset);

// Writes all of buf at offset (pwrite). false on an error or a write that
// makes no progress.
bool write_at(int fd, const void *buf, std::size_t len, uint64_t offset);

// Writes all of data at the file position. 0, or the errno value of the
// failure (EIO for a write that makes no progress).
int write_all(int fd, std::string_view data);

}  // namespace base
