/*
 * Checks read_gpio_listing on in-memory listings: whether both inputs were seen, and the level it
 * records for each, including overriding lines, "lo" inside a label and a line longer than one
 * fgets piece.
 */
#include "gpio_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace resetwatch {
namespace {

// One listing and the expected result: complete is the return value, reset and second the levels,
// -1 when the input never appears.
struct ListingCase {
    const char *name;
    std::string text;
    bool complete;
    int reset;
    int second;
};

ButtonState read_text(const std::string &text, bool &complete)
{
    // fmemopen serves the string as a read-only FILE, so the reader runs on the same stdio path it
    // uses on the real pipe.
    std::FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    ButtonState state;
    complete = read_gpio_listing(f, state);
    std::fclose(f);
    return state;
}

TEST(GpioListing, ReadsBothInputs)
{
    const std::string both_high =
        "GPIOs 0-22, ath79:\n"
        " gpio-11  (sysfs               ) in  hi\n"
        " gpio-17  (reset               ) in  hi\n";
    // "lo anywhere" has reset low because "flooded" contains "lo"; in "later line overrides", the
    // final gpio-17 line turns low into high.
    const ListingCase cases[] = {
        {"both high", both_high, true, 1, 1},
        {"reset pressed", " gpio-11  (sysfs) in  hi\n gpio-17  (reset) in  lo\n", true, 0, 1},
        {"lo anywhere reads as low", " gpio-17  (flooded) in  hi\n gpio-11  (x) in hi\n", true, 0,
         1},
        {"later line overrides",
         " gpio-17 (reset) in lo\n gpio-11 (x) in hi\n gpio-17 (reset) in hi\n", true, 1, 1},
        {"no gpio 11", " gpio-17  (reset) in  lo\n", false, 0, -1},
        {"no gpio 17", " gpio-11  (x) in  lo\n", false, -1, 0},
        {"empty", "", false, -1, -1},
    };
    // Each case is named in the failure output, so one failing listing does not hide the others.
    for (const auto &c : cases) {
        bool complete = false;
        ButtonState s = read_text(c.text, complete);
        EXPECT_EQ(complete, c.complete) << c.name;
        EXPECT_EQ(s.reset, c.reset) << c.name;
        EXPECT_EQ(s.second, c.second) << c.name;
    }
}

// A line longer than 255 characters is read in two pieces; the marker in the
// second piece still counts, and the level is judged on that piece alone.
TEST(GpioListing, LongLineSplitsIntoPieces)
{
    // The first 255-character piece is " gpio-11 (x) in lo " (19 characters) plus 236 'h's, so
    // gpio-11 reads low; the second piece, 64 'h's and " gpio-17 hi", holds no "lo", so reset
    // reads high.
    std::string text = " gpio-11 (x) in lo " + std::string(300, 'h') + " gpio-17 hi\n";
    bool complete = false;
    ButtonState s = read_text(text, complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(s.second, 0);
    EXPECT_EQ(s.reset, 1);
}

}  // namespace
}  // namespace resetwatch
