// MAC texts, traffic rates and their texts, durations and shell words.
#include "nexcommon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The 18-byte buffer holds 17 characters of six colon-separated hex pairs plus the terminator. The
// result becomes a std::string before t goes out of scope.
std::string hex(const unsigned char *b)
{
    char t[18];
    return etherEtoaComlib(b, t);
}

TEST(EtherAtoe, SixFieldsAnySeparator)
{
    // Any single character separates fields, and fields past the sixth are ignored. With fewer
    // than six fields the return is 0, but the converted bytes stay and the rest become zero. Only
    // the low byte of an oversized field is kept, so 0x123 gives 23.
    struct Case {
        const char *text;
        int rc;
        const char *bytes;
    } cases[] = {
        {"00:aa:BB:0c:1:ff", 1, "00:AA:BB:0C:01:FF"},
        {"00-aa-bb-0c-01-ff", 1, "00:AA:BB:0C:01:FF"},
        {"00:aa:bb:0c:01:ff:99", 1, "00:AA:BB:0C:01:FF"},  // rest ignored
        {"11:22:33:44:55", 0, "11:22:33:44:55:00"},        // five fields stay
        {"", 0, "00:00:00:00:00:00"},
        {"123:4", 0, "23:04:00:00:00:00"},  // low byte kept
    };
    for (const Case &c : cases) {
        unsigned char out[6];
        // The 0x5A fill shows that all six bytes are written even when the parse fails.
        memset(out, 0x5A, sizeof out);
        EXPECT_EQ(c.rc, etherAtoeComlib(c.text, out)) << c.text;
        EXPECT_EQ(c.bytes, hex(out)) << c.text;
    }
}

TEST(MacStrToBin, MissingFieldsAreZero)
{
    unsigned char out[6];
    memset(out, 0x5A, sizeof out);
    // MacStrToBin returns 0 for a short text and fills the missing fields with zero. Only a null
    // argument gives -1.
    EXPECT_EQ(0, MacStrToBin("a4:5e:60", out));
    EXPECT_EQ("A4:5E:60:00:00:00", hex(out));
    EXPECT_EQ(-1, MacStrToBin(nullptr, out));
    EXPECT_EQ(-1, MacStrToBin("a4", nullptr));

    char oui[9];
    // The OUI is the first three bytes in lower-case hex joined by '-'; its 8 characters and
    // terminator fill all 9 bytes.
    GetMacOUI("A4:5E:60:E8:12:34", oui);
    EXPECT_STREQ("a4-5e-60", oui);
}

TEST(StrCase, CopiesAndConvertsInPlace)
{
    char buf[16] = "Br-Lan0";
    char low[16];
    strToLowerComlib(buf, low);
    EXPECT_STREQ("br-lan0", low);
    // The same buffer may be both source and destination.
    strToUpperComlib(buf, buf);
    EXPECT_STREQ("BR-LAN0", buf);
}

// The steps are decimal (1000), and 0.05 is added before printing one decimal. So 1000 bytes gives
// 1.05, shown as "1.1K", and 999999 stays in K as "1000.0K" because M starts only above 999999.
TEST(TrafficText, DecimalUnitsWithHalfUnitRounding)
{
    struct Case {
        unsigned long long bytes;
        const char *text;
    } sizes[] = {
        {0, "0B"},
        {999, "999B"},
        {1000, "1.1K"},
        {999999, "1000.0K"},
        {1500000, "1.6M"},
        {2000000000, "2.0G"},
        {1000000000, "1.1G"},
        {18446744073709551615ULL, "18446744073.8G"},
    };
    for (const Case &c : sizes) {
        char buf[32];
        GetShowTrafficTypeString(buf, sizeof buf, c.bytes);
        EXPECT_STREQ(c.text, buf) << c.bytes;
    }
    // Rates are in thousands of bytes per second, and 0.005 is added before printing two decimals.
    // So 0 shows "0.01K/s" and 1234 gives 1.234 + 0.005, shown as "1.24M/s".
    struct RateCase {
        double rate;
        const char *text;
    } rates[] = {
        {0, "0.01K/s"},
        {1000, "1.00M/s"},
        {1234, "1.24M/s"},
        {1000000, "1.00G/s"},
    };
    for (const RateCase &c : rates) {
        char buf[32];
        GetShowTrafficRateString(buf, sizeof buf, c.rate);
        EXPECT_STREQ(c.text, buf) << c.rate;
    }
    char small[4];
    // A 4-byte buffer keeps three characters and the terminator.
    GetShowTrafficRateString(small, sizeof small, 1234);
    EXPECT_STREQ("1.2", small);  // cut to the buffer
}

TEST(TrafficRate, ClientAndGeneralSamples)
{
    // (3000000 - 1000000) bytes over (12000 - 10000) ms = 2 s gives 1000000 bytes/s, which is
    // 1000.0 in thousands per second. An old time of 0 means no earlier sample, so the upload case
    // gives 0.
    EXPECT_DOUBLE_EQ(1000.0, GetClientDownTrafficRate(3000000, 1000000, 12000.0, 10000.0));
    EXPECT_DOUBLE_EQ(0.0, GetClientUpTrafficRate(3000000, 1000000, 12000.0, 0.0));

    unsigned long long old = 0;
    double oldTime = 0.0;
    // With no stored time the rate is 0, but the byte count is still stored.
    EXPECT_DOUBLE_EQ(0.0, GetGeneralDownTrafficRate(500, &old, 1000.0, &oldTime, 0));
    EXPECT_EQ(500u, old);            // bytes always stored
    EXPECT_DOUBLE_EQ(0.0, oldTime);  // time only with the flag
    EXPECT_DOUBLE_EQ(0.0, GetGeneralUpTrafficRate(1500, &old, 1000.0, &oldTime, 1));
    EXPECT_DOUBLE_EQ(1000.0, oldTime);
    // (5500 - 1500) bytes over (3000 - 1000) ms = 2 s gives 2000 bytes/s, which is 2.0 in
    // thousands per second.
    EXPECT_DOUBLE_EQ(2.0, GetGeneralUpTrafficRate(5500, &old, 3000.0, &oldTime, 1));
}

TEST(DurationText, NoPluralsAndShortForms)
{
    // Units stay singular; minutes and seconds appear once hours or minutes do, and text that is
    // not a number counts as 0. For example, 7325 = 2*3600 + 2*60 + 5.
    struct Case {
        const char *seconds;
        const char *text;
    } cases[] = {
        {"0", "0 sec"},
        {"59", "59 sec"},
        {"61", "1 min, 1 sec"},
        {"3600", "1 hour, 0 min, 0 sec"},
        {"7325", "2 hour, 2 min, 5 sec"},
        {"abc", "0 sec"},
    };
    for (const Case &c : cases) {
        char out[64];
        getFormatTimeStrBySecComlib(c.seconds, out);
        EXPECT_STREQ(c.text, out) << c.seconds;
    }
}

TEST(ShellQuote, OneSingleQuotedWord)
{
    // Each value is wrapped in single quotes, and an embedded quote becomes '\'' so that $(...),
    // backticks and % stay inert text.
    struct Case {
        const char *value;
        const char *word;
    } cases[] = {
        {"plain", "'plain'"},
        {"", "''"},
        {"it's", "'it'\\''s'"},
        {"$(reboot); `id` \"x\" %s\n", "'$(reboot); `id` \"x\" %s\n'"},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(1, shellQuoteComlib(c.value, out, sizeof out)) << c.value;
        EXPECT_STREQ(c.word, out);
    }
    // "'abc'" needs 5 characters plus the terminator; "abcd" would need 7 bytes, so it fails and
    // leaves an empty string.
    char exact[6];  // 'abc' + NUL
    EXPECT_EQ(1, shellQuoteComlib("abc", exact, sizeof exact));
    EXPECT_EQ(0, shellQuoteComlib("abcd", exact, sizeof exact));
    EXPECT_STREQ("", exact);
    EXPECT_EQ(0, shellQuoteComlib(nullptr, exact, sizeof exact));
}

}  // namespace
