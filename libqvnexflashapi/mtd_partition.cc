#include "mtd_partition.h"

#include "board.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <mtd/mtd-user.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace flash {

namespace {

struct File {
    FILE *f;
    ~File()
    {
        if (f) std::fclose(f);
    }
};

// The name column of a partition line piece: quoted as the kernel prints it,
// or bare. A piece cut by the 80-byte buffer has no closing quote and does
// not match.
bool nameMatches(const char *piece, const char *name)
{
    unsigned size, erase;
    int consumed = 0;
    if (std::sscanf(piece, "mtd%*d: %x %x %n", &size, &erase, &consumed) != 2 || consumed == 0)
        return false;
    std::string_view col(piece + consumed);
    while (!col.empty() && (col.back() == '\n' || col.back() == '\r' || col.back() == ' '))
        col.remove_suffix(1);
    if (col.size() >= 2 && col.front() == '"' && col.back() == '"')
        col = col.substr(1, col.size() - 2);
    return col == name;
}

}  // namespace

std::optional<int> findPartition(const char *name)
{
    if (!name) return std::nullopt;
    File list{static_cast<FILE *>(board_fopen("/proc/mtd", "r"))};
    if (!list.f) return std::nullopt;
    char piece[80];
    while (std::fgets(piece, sizeof piece, list.f)) {
        int n;
        if (std::sscanf(piece, "mtd%d:", &n) == 1 && nameMatches(piece, name)) return n;
    }
    return std::nullopt;
}

UniqueFd openPartition(const char *name, int flags)
{
    auto n = findPartition(name);
    if (!n) return UniqueFd();
    char node[32];
    std::snprintf(node, sizeof node, "/dev/mtd/%d", *n);
    UniqueFd fd(board_open(node, flags));
    if (fd.valid()) return fd;
    std::snprintf(node, sizeof node, "/dev/mtd%d", *n);
    return UniqueFd(board_open(node, flags));
}

std::optional<Geometry> geometry(int fd)
{
    mtd_info_user info;
    std::memset(&info, 0, sizeof info);
    if (board_mtd_ioctl(fd, MEMGETINFO, &info) != 0 || info.erasesize == 0) return std::nullopt;
    return Geometry{info.size, info.erasesize};
}

long readAt(int fd, void *buf, size_t len, uint64_t offset)
{
    size_t done = 0;
    auto *p = static_cast<char *>(buf);
    while (done < len) {
        ssize_t r = pread(fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(done);
}

bool writeAt(int fd, const void *buf, size_t len, uint64_t offset)
{
    size_t done = 0;
    auto *p = static_cast<const char *>(buf);
    while (done < len) {
        ssize_t w = pwrite(fd, p + done, len - done, static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace flash
