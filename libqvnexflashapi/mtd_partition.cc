/*
 * Maps a partition name to its MTD device number through the board's partition list and opens the
 * device node. It also reads the size and erase size with MEMGETINFO. Each step reports failure as
 * an empty result, which callers check before going on.
 */
#include "mtd_partition.h"

#include "board.h"
#include "mtd_list.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <mtd/mtd-user.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace flash {

std::optional<int> find_partition(const char *name)
{
    // 80-byte pieces: the kernel's lines are short; a cut one does not match.
    auto entry = board::find_mtd(name, board::MtdNameMatch::kName, 80);
    if (!entry) return std::nullopt;
    return entry->number;
}

UniqueFd open_partition(const char *name, int flags)
{
    auto n = find_partition(name);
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
    // A zero erase size is refused here, so callers can divide by it and take remainders safely.
    if (board_mtd_ioctl(fd, MEMGETINFO, &info) != 0 || info.erasesize == 0) return std::nullopt;
    return Geometry{info.size, info.erasesize};
}

}  // namespace flash
