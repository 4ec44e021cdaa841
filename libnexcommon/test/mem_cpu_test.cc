// Memory rounding and the load arithmetic behind the status page figures.
#include "mem_cpu_mtd.h"

#include <gtest/gtest.h>

namespace {

using namespace nexcommon;

TEST(MemoryFigures, RoundsToNominalSize)
{
    struct Case {
        unsigned long memTotal;
        unsigned long nominal;
    } cases[] = {
        {0, 0},          {4096, 0},        {4097, 8192},     {60000, 65536},    {65536, 65536},
        {65537, 131072}, {125000, 131072}, {524288, 524288}, {524289, 1048576}, {4000000, 1048576},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.nominal, roundMemTotal(c.memTotal)) << c.memTotal;

    EXPECT_EQ(69, memUsePercent(65536, 20000));
    EXPECT_EQ(0, memUsePercent(65536, 0));
    EXPECT_EQ(0, memUsePercent(0, 100));
    EXPECT_EQ(0, memUsePercent(1048576, 3000000));  // more free than the cap: no underflow
}

TEST(CpuFigures, BusyShareNeverZero)
{
    EXPECT_EQ(50, cpuUsePercent(1000, 500, 1100, 550));
    EXPECT_EQ(1, cpuUsePercent(1000, 500, 1100, 600));  // idle
    EXPECT_EQ(1, cpuUsePercent(1000, 500, 1000, 500));  // no elapsed time
    EXPECT_EQ(100, cpuUsePercent(1000, 500, 1100, 500));
    // Counters past 32 bits still give the right share.
    EXPECT_EQ(25, cpuUsePercent(5000000000LL, 1000, 5000000400LL, 1300));
}

}  // namespace
