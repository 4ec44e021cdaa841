/*
 * Checks newest_lines on text with a partial first line, a "\r\n" ending, blank lines, a secret
 * and an unterminated last line.
 */
#include "log_view.h"

#include <gtest/gtest.h>

namespace webapid {
namespace {

TEST(LogView, NewestFirstBoundedAndMasked)
{
    const char *text =
        "part of an older line\nfirst\r\n\n\nuri=/api?opt=wifi_ap&key=s3cret&x=1\nlast";
    EXPECT_EQ(newest_lines(text, 10, true),
              (std::vector<std::string>{"last", "uri=/api?opt=wifi_ap&key=***&x=1", "first"}));
    EXPECT_EQ(newest_lines(text, 2, false),
              (std::vector<std::string>{"last", "uri=/api?opt=wifi_ap&key=***&x=1"}));
    EXPECT_EQ(newest_lines("only\n", 5, false), std::vector<std::string>{"only"});
    // With cut set and no '\n', the whole text counts as a partial line, so nothing is left.
    EXPECT_TRUE(newest_lines("no line end yet", 5, true).empty());
    EXPECT_TRUE(newest_lines("", 5, false).empty());
}

}  // namespace
}  // namespace webapid
