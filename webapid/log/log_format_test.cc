/*
 * Checks log_format against vsnprintf. For the conversions it handles itself (%d, %ld, %s, %%),
 * both must give the same text and the same count, even when the buffer cuts a string or a number.
 * Formats it does not handle must come out exactly as vsnprintf writes them. Control bytes in %s
 * text must come out escaped.
 */
#include "log_format.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <string>

namespace webapid {
namespace {

// Both formatters on the same arguments into a buffer of `size` bytes.
struct Pair {
    std::string quick, reference;
    int quick_n;
};

// Both buffers start filled with '#', so a missing NUL or a write past the cut shows up as a
// difference. ap goes to log_format and its copy to vsnprintf, because a va_list can be read only
// once.
Pair both(size_t size, const char *fmt, ...)
{
    std::string quick(size, '#'), reference(size, '#');
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int n = log_format(quick.data(), size, fmt, ap);
    vsnprintf(reference.data(), size, fmt, again);
    va_end(again);
    va_end(ap);
    return {quick, reference, n};
}

TEST(LogFormat, MatchesSnprintfForTheLogsOwnConversions)
{
    const std::string long_text(300, 'q');
    struct Case {
        Pair got;
        const char *what;
    } cases[] = {
        {both(64, "plain text\n"), "no conversion"},
        {both(64, "confd=%d,nread=%d\n\n", 6, -1), "two ints"},
        {both(64, "%d|%d|%d", INT_MIN, INT_MAX, 0), "int limits"},
        {both(64, "%ld|%ld", LONG_MIN, LONG_MAX), "long limits"},
        {both(64, "%s[%s :%d][%ld]", "ERROR:", "con_p_requst", 136, 1797213580L), "line head"},
        {both(64, "uri=%s,fd=%d", "", 7), "empty string"},
        {both(64, "100%% done, %s", "x"), "percent sign"},
        {both(16, "uri=%s,fd=%d", long_text.c_str(), 7), "cut inside a string"},
        {both(12, "value=%d", INT_MIN), "cut inside a number"},
        {both(1, "anything %d", 5), "room for the NUL only"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.got.quick.c_str(), c.got.reference.c_str()) << c.what;
        // quick_n must equal the offset of the first NUL, which is the bytes actually written, not
        // the length vsnprintf would have wanted; for the 16-byte "cut inside a string" case that
        // is 15.
        EXPECT_EQ(c.got.quick_n, static_cast<int>(c.got.quick.find('\0'))) << c.what;
    }
}

// Anything else is left to vsnprintf, with the same result.
TEST(LogFormat, OtherFormatsGiveWhatVsnprintfGives)
{
    const char *null_text = nullptr;
    Pair cases[] = {
        both(64, "%x|%5d|%u", 255u, 7, 3u), both(64, "%.*s|%c", 2, "abc", 'z'),
        both(64, "%lu %lld", 4ul, 5ll),     both(8, "%5d and more", 123),
        both(64, "%s", null_text),
    };
    for (const Pair &c : cases) {
        EXPECT_STREQ(c.quick.c_str(), c.reference.c_str());
        EXPECT_EQ(c.quick_n, static_cast<int>(c.quick.find('\0')));
    }
}

// Request text can never end a log line or start a made-up one.
TEST(LogFormat, ControlCharactersOfStringsAreEscaped)
{
    char out[128];
    auto format = [&](const char *fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        log_format(out, sizeof out, fmt, ap);
        va_end(ap);
        return std::string(out);
    };
    EXPECT_EQ(format("enduri=%s\n\n", "a=1\r\n[login :104][1] forged\t\x01\x7f\x1b[0m\xe9"),
              "enduri=a=1\\r\\n[login :104][1] forged\\x09\\x01\\x7f\\x1b[0m\xe9\n\n");
    // escape_controls takes a string_view with an explicit length of 4, so the embedded NUL is
    // escaped as \x00 rather than ending the text.
    EXPECT_EQ(escape_controls(std::string_view("a\0b\n", 4)), "a\\x00b\\n");
    // Cut like any text when the buffer ends inside an escape.
    EXPECT_EQ(format("%s", std::string(126, 'x').append("\n").c_str()),
              std::string(126, 'x') + "\\");
}

}  // namespace
}  // namespace webapid
