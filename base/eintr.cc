/*
 * Loops pread, pwrite and write until the whole length is done, retrying each call on EINTR
 * through retry_eintr.
 */
#include "eintr.h"

#include <unistd.h>

namespace base {

long read_at(int fd, void *buf, std::size_t len, uint64_t offset)
{
    std::size_t done = 0;
    auto *p = static_cast<char *>(buf);
    while (done < len) {
        ssize_t r = retry_eintr(
            [&] { return ::pread(fd, p + done, len - done, static_cast<off_t>(offset + done)); });
        if (r < 0) return -1;
        // End of file: returns the count so far, which is fewer than len.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

bool write_at(int fd, const void *buf, std::size_t len, uint64_t offset)
{
    std::size_t done = 0;
    auto *p = static_cast<const char *>(buf);
    while (done < len) {
        ssize_t w = retry_eintr(
            [&] { return ::pwrite(fd, p + done, len - done, static_cast<off_t>(offset + done)); });
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

int write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t w = retry_eintr([&] { return ::write(fd, data.data(), data.size()); });
        if (w < 0) return errno;
        // A write of zero bytes would loop forever, so it ends as EIO.
        if (w == 0) return EIO;
        data.remove_prefix(static_cast<std::size_t>(w));
    }
    return 0;
}

}  // namespace base
