// Memory rounding and the load arithmetic behind the status page figures; MTD
// partitions by name, against a partition list and device files under a
// temporary BOARD_ROOT.
#include "mem_cpu_mtd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "nexcommon.h"

namespace {

using namespace nexcommon;

// Each boundary is traced: 4097 kB is the first value above 4096 and gives 8192; 65536 stays
// itself; 65537 moves to the next size; anything past 524288 becomes 1048576.
TEST(MemoryFigures, RoundsToNominalSize)
{
    struct Case {
        unsigned long mem_total;
        unsigned long nominal;
    } cases[] = {
        {0, 0},          {4096, 0},        {4097, 8192},     {60000, 65536},    {65536, 65536},
        {65537, 131072}, {125000, 131072}, {524288, 524288}, {524289, 1048576}, {4000000, 1048576},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.nominal, round_mem_total(c.mem_total)) << c.mem_total;

    // (65536 - 20000) * 100 = 4553600, and dividing by 65536 gives 69.48, truncated to 69.
    EXPECT_EQ(69, mem_use_percent(65536, 20000));
    EXPECT_EQ(0, mem_use_percent(65536, 0));
    EXPECT_EQ(0, mem_use_percent(0, 100));
    // A free figure of 3000000 is at least the total, so 0 is returned before total - free could
    // wrap.
    EXPECT_EQ(0, mem_use_percent(1048576, 3000000));  // more free than the cap: no underflow
}

TEST(CpuFigures, BusyShareNeverZero)
{
    // Elapsed 100 and idle rose by 50: (100 - 50) * 100 / 100 = 50.
    EXPECT_EQ(50, cpu_use_percent(1000, 500, 1100, 550));
    // Idle rose by the whole elapsed 100, so usage is 0 and is raised to the floor of 1.
    EXPECT_EQ(1, cpu_use_percent(1000, 500, 1100, 600));  // idle
    EXPECT_EQ(1, cpu_use_percent(1000, 500, 1000, 500));  // no elapsed time
    EXPECT_EQ(100, cpu_use_percent(1000, 500, 1100, 500));
    // Counters past 32 bits still give the right share.
    EXPECT_EQ(25, cpu_use_percent(5000000000LL, 1000, 5000000400LL, 1300));
}

}  // namespace

namespace {

// Each test gets a fresh directory holding proc/mtd and the device files, named in BOARD_ROOT and
// removed afterwards.
class Mtd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *base = getenv("TMPDIR");
        root_ = std::string(base && *base ? base : "/tmp") + "/nexmtd-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(root_.data()));
        for (const char *dir : {"/proc", "/dev", "/dev/mtd"})
            mkdir((root_ + dir).c_str(), 0755);
        write("/proc/mtd",
              "dev:    size   erasesize  name\n"
              "mtd0: 00040000 00010000 \"u-boot\"\n"
              "mtd1: 00010000 00010000 \"cartography\"\n"
              "mtd2: 00010000 00010000 \"art\"\n"
              "mtd3: 00020000 00010000 \"Factory\"\n");
        // mtd1 and mtd2 exist only in the /dev/mtd/N form; each file's single byte tells which
        // device was opened.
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
    static std::string first_byte(int fd)
    {
        char c = 0;
        // Empty when no byte can be read; the descriptor is closed either way.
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
    // "art" is a substring of "cartography" on the mtd1 line, which comes before the mtd2 line.
    EXPECT_EQ("C", first_byte(fd));  // "cartography" comes first
    // Flags 2 pass through unchanged, and the check below reads back O_RDWR as the access mode.
    fd = mtdOpenComlib("Factory", 2);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(O_RDWR, fcntl(fd, F_GETFL) & O_ACCMODE);
    EXPECT_EQ("F", first_byte(fd));
    EXPECT_EQ(-1, mtdOpenComlib("kernel", 0));

    testing::internal::CaptureStdout();
    // mtd0 has no file under either form, so the message shows the second path tried, /dev/mtd0.
    EXPECT_LT(mtdOpenComlib("u-boot", 0), 0);  // listed, but no device
    EXPECT_EQ("\ndev:/dev/mtd0,ret:-1, name:u-boot\n", testing::internal::GetCapturedStdout());
}

TEST_F(Mtd, SizeNeedsTheQuotedName)
{
    EXPECT_EQ(0x10000, getMtdPartSizeComlib("\"art\""));
    EXPECT_EQ(0x20000, getMtdPartSizeComlib("\"Factory\""));
    EXPECT_EQ(0, getMtdPartSizeComlib("art"));
    // With BOARD_ROOT naming a directory that does not exist, the list cannot be found: the size
    // is 0 and the open gives -1.
    unsetenv("BOARD_ROOT");
    setenv("BOARD_ROOT", (root_ + "/absent").c_str(), 1);
    EXPECT_EQ(0, getMtdPartSizeComlib("\"art\""));
    EXPECT_EQ(-1, mtdOpenComlib("art", 0));
}

}  // namespace
