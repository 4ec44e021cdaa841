/*
 * Checks memory_texts on fixed kilobyte figures: the total is cut to whole megabytes, free and
 * used show two decimals, and used stays at zero when free exceeds the total.
 */
#include "memory_text.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(MemoryTexts, Cases)
{
    struct Case {
        unsigned long total, free;
        // Expected texts: 1023 kB gives total "0" (1023 >> 10) but used "1.00" (1023 / 1024,
        // rounded).
        const char *t, *f, *u;
    } cases[] = {
        {1048576, 524288, "1024", "512.00", "512.00"},
        {65536, 12345, "64", "12.06", "51.94"},
        {1023, 0, "0", "0.00", "1.00"},
        {1048576, 2097152, "1024", "2048.00", "0.00"},  // free above the rounded total
    };
    for (const Case &c : cases) {
        MemoryTexts m = memory_texts(c.total, c.free);
        EXPECT_EQ(m.total, c.t);
        EXPECT_EQ(m.free, c.f);
        EXPECT_EQ(m.used, c.u);
    }
}

}  // namespace
}  // namespace webapid
