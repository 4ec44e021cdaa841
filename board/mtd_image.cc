// MEMGETINFO and MEMERASE for MTD nodes that are partition images (regular
// files); real character devices go to the kernel untouched.
#include "eintr.h"
#include "board.h"
#include "mtd_list.h"

#include <sys/ioctl.h>
#include <mtd/mtd-user.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr uint32_t kDefaultEraseSize = 0x10000;  // common NOR sector, 64 KiB

bool same_file(const char *fixed, const struct stat &st)
{
    char path[4096];
    struct stat other;
    return board_path(fixed, path, sizeof path) && stat(path, &other) == 0 &&
           other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

bool is_node_of(int mtd, const struct stat &st)
{
    char fixed[32];
    std::snprintf(fixed, sizeof fixed, "/dev/mtd/%d", mtd);
    if (same_file(fixed, st)) return true;
    std::snprintf(fixed, sizeof fixed, "/dev/mtd%d", mtd);
    return same_file(fixed, st);
}

// The erase-block size the partition list gives for the image's partition,
// found by matching the image against the device nodes of every listed mtdN.
std::optional<uint32_t> listed_erase_size(const struct stat &st)
{
    std::optional<uint32_t> erase;
    board::for_each_mtd_piece(256, [&](const board::MtdEntry &e) {
        if (!e.has_sizes || !is_node_of(e.number, st)) return false;
        if (e.erase_size) erase = e.erase_size;
        return true;
    });
    return erase;
}

int get_info(const struct stat &st, mtd_info_user *info)
{
    if (st.st_size > 0xFFFFFFFFLL) {
        errno = EFBIG;
        return -1;
    }
    std::memset(info, 0, sizeof *info);
    info->type = MTD_NORFLASH;
    info->flags = MTD_CAP_NORFLASH;
    info->size = static_cast<uint32_t>(st.st_size);
    info->erasesize = listed_erase_size(st).value_or(kDefaultEraseSize);
    info->writesize = 1;
    return 0;
}

// Like the kernel: the range must lie inside the partition and on erase-block
// boundaries, so a caller that erases a partial block fails here as on flash.
int erase(int fd, const struct stat &st, const erase_info_user *req)
{
    mtd_info_user info;
    if (get_info(st, &info) != 0) return -1;
    uint64_t end = uint64_t{req->start} + req->length;
    if (req->length == 0 || end > info.size || req->start % info.erasesize ||
        req->length % info.erasesize) {
        errno = EINVAL;
        return -1;
    }
    char ff[4096];
    std::memset(ff, 0xFF, sizeof ff);
    for (uint64_t at = req->start; at < end; at += sizeof ff) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof ff, end - at));
        if (!base::write_at(fd, ff, n, at)) return -1;
    }
    return 0;
}

}  // namespace

extern "C" int board_mtd_ioctl(int fd, unsigned long request, void *arg)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode) || (request != MEMGETINFO && request != MEMERASE))
        return ioctl(fd, request, arg);
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    if (request == MEMGETINFO) return get_info(st, static_cast<mtd_info_user *>(arg));
    return erase(fd, st, static_cast<const erase_info_user *>(arg));
}
