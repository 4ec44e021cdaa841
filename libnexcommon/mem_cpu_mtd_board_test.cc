// Memory and processor figures from the board's /proc.
#include "nexcommon.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLoad, FiguresStayInRange)
{
    // Both start at 1 so an untouched total fails; a total rounded to 0 (4096 kB or less) is not
    // among the nominal sizes and fails too.
    unsigned long total = 1, free = 1;
    int used = getMemInfoComlib(&total, &free);
    const unsigned long nominal[] = {8192, 16384, 32768, 65536, 131072, 262144, 524288, 1048576};
    EXPECT_NE(std::end(nominal), std::find(std::begin(nominal), std::end(nominal), total));
    EXPECT_GT(free, 0u);
    EXPECT_GE(used, 0);
    EXPECT_LE(used, 100);

    int cpu = getCpuUsePercentComlib();
    EXPECT_GE(cpu, 1);
    EXPECT_LE(cpu, 100);
}

}  // namespace
