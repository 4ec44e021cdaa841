/*
 * Checks that both shell_word forms give the same quoted word for empty text, embedded quotes,
 * shell metacharacters and a newline.
 */
#include "shell_word.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShellWord, QuotesEveryValueAsOneWord)
{
    struct Case {
        std::string value, word;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it'\\''s'"},
        {"''", "''\\'''\\'''"},
        {"$(reboot); `id` \"x\" %s\n", "'$(reboot); `id` \"x\" %s\n'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::shell_word(c.value), c.word) << c.value;
        char out[64];
        ASSERT_TRUE(base::shell_word_into(c.value, out, sizeof out)) << c.value;
        EXPECT_EQ(std::string(out), c.word);
    }
}

TEST(ShellWord, BufferThatIsTooSmallHoldsNothing)
{
    // The buffer is pre-filled so a refused call can be seen clearing it; "abcd" needs 6
    // characters plus the NUL, exactly 7, while "abcde" needs 8.
    char out[7] = "xxxxxx";
    EXPECT_TRUE(base::shell_word_into("abcd", out, 7));  // 'abcd' and the NUL
    EXPECT_FALSE(base::shell_word_into("abcde", out, 7));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(base::shell_word_into("a", nullptr, 7));
}

}  // namespace
