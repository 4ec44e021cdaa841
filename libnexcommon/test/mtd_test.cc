// MTD partitions by name, against a partition list and device files under a
// temporary BOARD_ROOT.
#include "nexcommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture builds a fake board under a fresh temporary directory and points BOARD_ROOT at it,
// so the lookups read the partition list and device files from there.
class Mtd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *base = getenv("TMPDIR");
        root_ = std::string(base && *base ? base : "/tmp") + "/nexmtd-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is
        // passed.
        ASSERT_NE(nullptr, mkdtemp(root_.data()));
        for (const char *dir : {"/proc", "/dev", "/dev/mtd"})
            mkdir((root_ + dir).c_str(), 0755);
        // "cartography" contains "art" and comes before it, which is what the substring test
        // relies on.
        write("/proc/mtd",
              "dev:    size   erasesize  name\n"
              "mtd0: 00040000 00010000 \"u-boot\"\n"
              "mtd1: 00010000 00010000 \"cartography\"\n"
              "mtd2: 00010000 00010000 \"art\"\n"
              "mtd3: 00020000 00010000 \"Factory\"\n");
        // Each device holds one distinct byte, so the byte read back shows which partition was
        // opened. Partitions 1 and 2 use /dev/mtd/N, partition 3 uses /dev/mtdN, and u-boot has no
        // device at all.
        write("/dev/mtd/1", "C");
        write("/dev/mtd/2", "A");
        write("/dev/mtd3", "F");  // only the second path form exists
        setenv("BOARD_ROOT", root_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("BOARD_ROOT");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    void write(const char *path, const char *text) { std::ofstream(root_ + path) << text; }
    static std::string firstByte(int fd)
    {
        char c = 0;
        // The descriptor is closed here in every case; an empty string means no byte could be
        // read.
        std::string got = read(fd, &c, 1) == 1 ? std::string(1, c) : "";
        close(fd);
        return got;
    }
    std::string root_;
};

TEST_F(Mtd, OpensTheFirstLineContainingTheName)
{
    int fd = mtdOpenComlib("art", 0);
    ASSERT_GE(fd, 0);
    // The name is matched as a substring of each list line, so "art" opens mtd1.
    EXPECT_EQ("C", firstByte(fd));  // "cartography" comes first
    fd = mtdOpenComlib("Factory", 2);
    ASSERT_GE(fd, 0);
    // Mode 2 opens the device read-write.
    EXPECT_EQ(O_RDWR, fcntl(fd, F_GETFL) & O_ACCMODE);
    EXPECT_EQ("F", firstByte(fd));
    EXPECT_EQ(-1, mtdOpenComlib("kernel", 0));

    testing::internal::CaptureStdout();
    EXPECT_LT(mtdOpenComlib("u-boot", 0), 0);  // listed, but no device
    // A listed partition whose device cannot be opened prints the device path, the result and the
    // name.
    EXPECT_EQ("\ndev:/dev/mtd0,ret:-1, name:u-boot\n", testing::internal::GetCapturedStdout());
}

TEST_F(Mtd, SizeNeedsTheQuotedName)
{
    EXPECT_EQ(0x10000, getMtdPartSizeComlib("\"art\""));
    EXPECT_EQ(0x20000, getMtdPartSizeComlib("\"Factory\""));
    // The size lookup matches the name only with its surrounding quotes, so the bare name gives 0.
    EXPECT_EQ(0, getMtdPartSizeComlib("art"));
    unsetenv("BOARD_ROOT");
    // When BOARD_ROOT points at a missing directory, the size is 0 and the open fails with -1.
    setenv("BOARD_ROOT", (root_ + "/absent").c_str(), 1);
    EXPECT_EQ(0, getMtdPartSizeComlib("\"art\""));
    EXPECT_EQ(-1, mtdOpenComlib("art", 0));
}

}  // namespace
