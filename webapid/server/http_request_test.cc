#include "http_request.h"

#include <gtest/gtest.h>

#include <string>

#include "log.h"

namespace webapid {
namespace {

class HttpRequestTest : public ::testing::Test {
protected:
    // Log lines go to standard output: nothing outside the test touches the host.
    void SetUp() override { log_to_stdout(); }

    ReadCheck check(const std::string &raw)
    {
        req = Request{};
        headers = ParsedHeaders{};
        return con_check_read_finish(raw.c_str(), raw.size(), 5, req, headers);
    }

    Request req;
    ParsedHeaders headers;
};

TEST_F(HttpRequestTest, GetWithQueryIsCompleteAtOnce)
{
    ASSERT_EQ(check("GET /x?opt=main&fname=a&function=get HTTP/1.1\r\nHost: r\r\n\r\n"),
              ReadCheck::kComplete);
    EXPECT_EQ(req.path, "/x");
    EXPECT_STREQ(req.param("opt"), "main");
    EXPECT_STREQ(req.param("fname"), "a");
    EXPECT_EQ(req.function(), 0);
    EXPECT_EQ(req.param("nosuch"), nullptr);
}

TEST_F(HttpRequestTest, SiteHeadersAreTakenFromEveryHeaderLine)
{
    // Unlike "IP-FROM", the last header line counts: a browser may send Origin last.
    ASSERT_EQ(check("POST /x?a=b HTTP/1.1\r\nhost: 192.168.1.1:81\r\nContent-Length: 3\r\n"
                    "Origin: http://evil.example\r\n\r\nc=d"),
              ReadCheck::kComplete);
    EXPECT_EQ(req.site.host, "192.168.1.1:81");
    EXPECT_EQ(req.site.origin, "http://evil.example");
    EXPECT_FALSE(req.site.fetch_site);
    // Nothing of the body is a header.
    ASSERT_EQ(check("POST /x?a=b HTTP/1.1\r\nContent-Length: 25\r\n\r\n"
                    "x=1\r\nSec-Fetch-Site: none"),
              ReadCheck::kComplete);
    EXPECT_FALSE(req.site.fetch_site);
    EXPECT_FALSE(req.site.host);
}

TEST_F(HttpRequestTest, PostWaitsForAnnouncedBody)
{
    std::string head = "POST /x?opt=a HTTP/1.1\r\nContent-Length: 11\r\n\r\n";
    EXPECT_EQ(check(head + "fname=b&f"), ReadCheck::kIncomplete);
    ASSERT_EQ(check(head + "fname=b&opt"), ReadCheck::kComplete);
    EXPECT_EQ(check("GET /x?a=b HTTP/1.1\r\nHost: r\r\n"), ReadCheck::kIncomplete);
}

TEST_F(HttpRequestTest, AbsurdContentLengthStaysIncomplete)
{
    EXPECT_EQ(check("POST /x?a=b HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\nx"),
              ReadCheck::kIncomplete);
    EXPECT_EQ(check("POST /x?a=b HTTP/1.1\r\nContent-Length: -5\r\n\r\n"), ReadCheck::kComplete);
}

TEST_F(HttpRequestTest, MalformedRequestLinesAreRejected)
{
    EXPECT_EQ(check("GET /index.html HTTP/1.1\r\n\r\n"), ReadCheck::kRejected);  // no "?"
    EXPECT_EQ(check("HELLO\r\n\r\n"), ReadCheck::kRejected);                     // no "/"
    EXPECT_EQ(check("GET /x?a=b\r\n\r\n"), ReadCheck::kRejected);                // no space
}

TEST_F(HttpRequestTest, BodyOverridesQuery)
{
    ASSERT_EQ(check("POST /x?opt=main&fname=q HTTP/1.1\r\nContent-Length: 7\r\n\r\nfname=b"),
              ReadCheck::kComplete);
    EXPECT_STREQ(req.param("fname"), "b");
    EXPECT_STREQ(req.param("opt"), "main");
}

TEST_F(HttpRequestTest, PiecesWithoutEqualsAreIgnoredAndEmptyDiffersFromAbsent)
{
    ASSERT_EQ(check("GET /x?flag&empty=&a=1 HTTP/1.1\r\n\r\n"), ReadCheck::kComplete);
    EXPECT_EQ(req.param("flag"), nullptr);
    EXPECT_STREQ(req.param("empty"), "");
    EXPECT_STREQ(req.param("a"), "1");
}

TEST(PercentDecode, Cases)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a%2Fb", "a/b"}, {"a+b", "a+b"}, {"%zz", "%zz"}, {"%4a%4A", "JJ"},
        {"100%", "100%"}, {"%2", "%2"},   {"", ""},       {"%41%", "A%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(PercentDecode, CapsOutputAt1023Characters)
{
    EXPECT_EQ(percent_decode(std::string(2000, 'x')).size(), 1023u);
    std::string escaped;
    for (int i = 0; i < 1100; ++i)
        escaped += "%41";
    EXPECT_EQ(percent_decode(escaped), std::string(1023, 'A'));
}

TEST_F(HttpRequestTest, IpFromHeader)
{
    ASSERT_EQ(check("GET /x?a=b HTTP/1.1\r\nIP-FROM: 192.168.1.7\r\nHost: r\r\n\r\n"),
              ReadCheck::kComplete);
    EXPECT_TRUE(headers.has_ip_from);
    EXPECT_EQ(headers.ip_from, "192.168.1.7");
    // On the last header line there is no line end after it: ignored.
    check("GET /x?a=b HTTP/1.1\r\nHost: r\r\nIP-FROM: 192.168.1.7\r\n\r\n");
    EXPECT_FALSE(headers.has_ip_from);
    // Too short to hold its separator: treated as absent instead of a negative length.
    check("GET /x?a=b HTTP/1.1\r\nIP-FROM\r\nHost: r\r\n\r\n");
    EXPECT_FALSE(headers.has_ip_from);
    // An overlong value is cut to 1023 characters.
    check("GET /x?a=b HTTP/1.1\r\nIP-FROM: " + std::string(3000, '1') + "\r\nHost: r\r\n\r\n");
    EXPECT_EQ(headers.ip_from.size(), 1023u);
}

TEST_F(HttpRequestTest, AcceptEncoding)
{
    check("GET /x?a=b HTTP/1.1\r\nAccept-Encoding: gzip, deflate\r\nHost: r\r\n\r\n");
    EXPECT_TRUE(req.gzip_accepted);
    check("GET /x?a=b HTTP/1.1\r\nAccept-Encoding: identity\r\nHost: r\r\n\r\n");
    EXPECT_FALSE(req.gzip_accepted);
    check("GET /x?a=b HTTP/1.1\r\nHost: r\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_FALSE(req.gzip_accepted);  // last header line
}

// Headers count by their own name only: a name inside another header's value
// is text, and the method of the request line is kept for the dispatcher.
TEST_F(HttpRequestTest, HeadersAreFoundByTheirOwnNameOnly)
{
    struct Case {
        const char *raw, *c, *method;
        bool gzip;
    } cases[] = {
        {"POST /x?a=b HTTP/1.1\r\nUser-Agent: x Content-Length: 99999\r\n"
         "X-Accept-Encoding: gzip\r\nContent-Length: 3\r\nHost: r\r\n\r\nc=d",
         "d", "POST", false},
        // Without a Content-Length line of its own there is no body to wait for.
        {"GET /x?a=b HTTP/1.1\r\nReferer: /?Content-Length: 99999\r\nHost: r\r\n\r\n", nullptr,
         "GET", false},
        // Names are matched whatever their case.
        {"PUT /x?a=b HTTP/1.1\r\ncontent-length: 3\r\nACCEPT-ENCODING: gzip\r\nHost: r\r\n\r\nc=d",
         "d", "PUT", true},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(check(c.raw), ReadCheck::kComplete) << c.raw;
        EXPECT_STREQ(req.param("c"), c.c) << c.raw;
        EXPECT_EQ(req.gzip_accepted, c.gzip) << c.raw;
        EXPECT_EQ(req.method, c.method) << c.raw;
    }
}

TEST_F(HttpRequestTest, CookieHeaderByItsName)
{
    ASSERT_EQ(check("GET /x?a=b HTTP/1.1\r\nX-Note: Cookie: sid=forged\r\nHost: r\r\n\r\n"),
              ReadCheck::kComplete);
    EXPECT_FALSE(req.cookie);
    // The last header line counts too.
    ASSERT_EQ(check("GET /x?a=b HTTP/1.1\r\nHost: r\r\ncookie: lang=en; sid=t0k\r\n\r\n"),
              ReadCheck::kComplete);
    EXPECT_EQ(req.cookie.value_or(""), "lang=en; sid=t0k");
}

TEST(FunctionCode, FirstGetOrSetIsRemembered)
{
    Request req;
    req.params = {{"function", "put"}};
    EXPECT_EQ(req.function(), -1);
    req.params.emplace_back("function", "set");
    EXPECT_EQ(req.function(), 1);
    req.params.emplace_back("function", "get");
    EXPECT_EQ(req.function(), 1);
}

}  // namespace
}  // namespace webapid
