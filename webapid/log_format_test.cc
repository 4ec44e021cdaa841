/*
 * Tests a log_format that returns -1 for formats it does not handle. The first test compares the
 * conversions it handles with vsnprintf on the same arguments. The second checks that each other
 * format gives -1.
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
        EXPECT_EQ(c.got.quick_n, static_cast<int>(c.got.quick.find('\0'))) << c.what;
    }
}

// Formats into a 64-byte buffer and returns only log_format's count, so a test sees the -1 without
// a reference text to compare.
int quick_only(const char *fmt, ...)
{
    char out[64];
    va_list ap;
    va_start(ap, fmt);
    int n = log_format(out, sizeof out, fmt, ap);
    va_end(ap);
    return n;
}

// The caller then formats from its copy with vsnprintf.
TEST(LogFormat, RefusesWhatItDoesNotKnow)
{
    // Each format is given 3 and "abc" whether or not it reads them. "tail %" is refused too,
    // since a lone % ends the format.
    for (const char *fmt : {"%x", "%5d", "%.*s", "%u", "%c", "%lu", "%lld", "tail %"})
        EXPECT_EQ(quick_only(fmt, 3, "abc"), -1) << fmt;
    // A null %s is refused rather than printed; the pointer is passed as const char * so va_arg
    // reads it at its exact type.
    EXPECT_EQ(quick_only("%s", static_cast<const char *>(nullptr)), -1);
}

}  // namespace
}  // namespace webapid
