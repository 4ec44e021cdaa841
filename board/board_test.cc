#include "board.h"
#include "board_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <mtd/mtd-user.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

using board_testing::PartitionImages;

namespace {

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
};

TEST(BoardPath, PrefixesRootOnlyWhenSet)
{
    char buf[64];
    unsetenv("BOARD_ROOT");
    EXPECT_STREQ(board_path("/proc/mtd", buf, sizeof buf), "/proc/mtd");
    setenv("BOARD_ROOT", "/r", 1);
    EXPECT_STREQ(board_path("/proc/mtd", buf, sizeof buf), "/r/proc/mtd");
    EXPECT_EQ(board_path("/proc/mtd", buf, 11), nullptr);  // needs 12 with the NUL
    EXPECT_STREQ(board_path("/proc/mtd", buf, 12), "/r/proc/mtd");
    unsetenv("BOARD_ROOT");
}

TEST(BoardOpen, FindsFilesUnderRoot)
{
    PartitionImages images;
    images.add("art", 0x10000);
    Fd fd{board_open("/dev/mtd0", O_RDONLY)};
    EXPECT_GE(fd.fd, 0);
    FILE *list = static_cast<FILE *>(board_fopen("/proc/mtd", "r"));
    ASSERT_NE(list, nullptr);
    std::fclose(list);
    EXPECT_LT(Fd{board_open("/dev/mtd7", O_RDONLY)}.fd, 0);
}

struct GeometryCase {
    uint32_t size, erasesize, expected_erase;
    bool subdir;
};

TEST(BoardMtdIoctl, GetInfoReportsImageSizeAndListedEraseSize)
{
    const GeometryCase cases[] = {
        {0x40000, 0x10000, 0x10000, false},
        {0x20000, 0x1000, 0x1000, true},  // node under dev/mtd/
        {0x8000, 0, 0x10000, false},      // no erasesize column: 64 KiB
    };
    for (const auto &c : cases) {
        PartitionImages images;
        images.add("u-boot", 0x1000, 0x1000);  // other partitions must not interfere
        int n = images.add("Factory", c.size, c.erasesize, c.subdir);
        Fd fd{open(images.node(n).c_str(), O_RDONLY)};
        mtd_info_user info{};
        ASSERT_EQ(board_mtd_ioctl(fd.fd, MEMGETINFO, &info), 0);
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.erasesize, c.expected_erase) << "size " << c.size;
    }
}

TEST(BoardMtdIoctl, EraseFillsExactlyTheRangeWithFF)
{
    PartitionImages images;
    int n = images.add("art", 0x40000);
    Fd fd{open(images.node(n).c_str(), O_RDWR)};
    erase_info_user req{0x10000, 0x20000};
    ASSERT_EQ(board_mtd_ioctl(fd.fd, MEMERASE, &req), 0);
    auto want = PartitionImages::pattern(0x40000);
    std::fill(want.begin() + 0x10000, want.begin() + 0x30000, 0xFF);
    EXPECT_EQ(images.read(n), want);
}

TEST(BoardMtdIoctl, EraseRejectsUnalignedOrOutOfRange)
{
    PartitionImages images;
    int n = images.add("art", 0x20000);
    Fd fd{open(images.node(n).c_str(), O_RDWR)};
    const erase_info_user bad[] = {
        {0x100, 0x10000},    // start not on a block
        {0, 0x8000},         // partial block
        {0x10000, 0x20000},  // past the end
        {0, 0},
    };
    for (auto req : bad) {
        errno = 0;
        EXPECT_EQ(board_mtd_ioctl(fd.fd, MEMERASE, &req), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(images.read(n), PartitionImages::pattern(0x20000));
}

TEST(BoardMtdIoctl, CharacterDeviceGoesToTheKernel)
{
    // /dev/null is no MTD device: the kernel refuses the request (ENOTTY).
    // A user-mode emulator running a cross build refuses an ioctl it cannot
    // translate before the kernel sees it (ENOSYS); either way nothing here
    // answered in the kernel's place.
    Fd fd{open("/dev/null", O_RDONLY)};
    mtd_info_user info{};
    EXPECT_EQ(board_mtd_ioctl(fd.fd, MEMGETINFO, &info), -1);
    EXPECT_TRUE(errno == ENOTTY || errno == ENOSYS) << std::strerror(errno);
}

}  // namespace
