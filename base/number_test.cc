/*
 * Tests decimal_int's lenient reading against parse_number's strict whole-text reading.
 */
#include "number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(DecimalInt, ConfigurationValueRule)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"1", 1},
        {" 7x", 7},
        {"\t-12", -12},
        {"+5", 5},
        {"", 0},
        {" ", 0},
        {"abc", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"4294967297", INT_MAX},  // never wraps to 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(base::decimal_int(c.text), c.value) << '"' << c.text << '"';
    // A null pointer reads as 0 and is not dereferenced.
    EXPECT_EQ(base::decimal_int(nullptr), 0);
}

TEST(ParseNumber, WholeTextOnly)
{
    EXPECT_EQ(base::parse_number<int>("42"), 42);
    EXPECT_EQ(base::parse_number<int>("-3"), -3);
    EXPECT_EQ(base::parse_number<uint32_t>("ff", 16), 0xffu);
    // Leading or trailing blanks, a plus sign or trailing letters each make the whole text
    // invalid, unlike with decimal_int.
    for (const char *bad : {"", " 1", "1 ", "+1", "1x", "x"})
        EXPECT_FALSE(base::parse_number<int>(bad)) << bad;
    // One past INT_MAX, or a negative for an unsigned type, does not fit T, so the result is
    // nullopt rather than a saturated value.
    EXPECT_FALSE(base::parse_number<int>("2147483648"));
    EXPECT_FALSE(base::parse_number<unsigned>("-1"));
}

}  // namespace
