#include "site_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace webapid {
namespace {

const OwnNames &router_names()
{
    static const OwnNames names{"Router", "lan"};
    return names;
}

const OwnNames &unnamed()
{
    static const OwnNames names;
    return names;
}

int names_asked;
const OwnNames &counted_names()
{
    ++names_asked;
    return router_names();
}

std::optional<std::string> opt(const char *v)
{
    return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(SiteCheck, HeaderCombinations)
{
    struct Case {
        const char *fetch_site, *origin, *host;
        bool refused;
    } cases[] = {
        // Neither header: scripts and tools.
        {nullptr, nullptr, "192.168.1.1", false},
        {nullptr, nullptr, nullptr, false},
        // Sec-Fetch-Site decides when present; Origin is then not consulted.
        {"same-origin", "http://192.168.1.1:81", "192.168.1.1:81", false},
        {"same-site", "http://192.168.1.1", "192.168.1.1:81", false},
        {"none", nullptr, "192.168.1.1:81", false},
        {"cross-site", "http://192.168.1.1:81", "192.168.1.1:81", true},
        {"Cross-Site", nullptr, "192.168.1.1", true},
        {"same-site", "http://evil.example", "192.168.1.1", false},
        {"same-origin", "null", "192.168.1.1", false},
        // Without it, Origin's host against Host's, ports and letter case aside.
        {nullptr, "http://192.168.1.1", "192.168.1.1", false},
        {nullptr, "http://192.168.1.1:80", "192.168.1.1:81", false},
        {nullptr, "https://ROUTER.lan:8443", "router.LAN:81", false},
        {nullptr, "http://[fe80::1]:80", "[FE80::1]:81", false},
        {nullptr, "http://evil.example", "192.168.1.1", true},
        {nullptr, "http://evil.example:81", "192.168.1.1:81", true},
        {nullptr, "http://192.168.1.10", "192.168.1.1", true},
        {nullptr, "http://192.168.1.1.evil.example", "192.168.1.1", true},
        {nullptr, "null", "192.168.1.1", true},
        {nullptr, "http://192.168.1.1", nullptr, true},
        {nullptr, "192.168.1.1", "192.168.1.1", true},           // no scheme
        {nullptr, "http://192.168.1.1/", "192.168.1.1", true},   // not an origin
        {nullptr, "http://u@192.168.1.1", "192.168.1.1", true},  // not an origin
        {nullptr, "http://192.168.1.1:x", "192.168.1.1", true},
        // Host: address literals, localhost and the router's own names.
        {nullptr, nullptr, "10.0.0.2", false},
        {nullptr, nullptr, "[::1]", false},
        {nullptr, nullptr, "[fe80::1]:81", false},
        {nullptr, nullptr, "localhost", false},
        {nullptr, nullptr, "LocalHost:81", false},
        {nullptr, nullptr, "router", false},
        {nullptr, nullptr, "Router:81", false},
        {nullptr, nullptr, "router.lan", false},
        {nullptr, nullptr, "ROUTER.LAN:81", false},
        {nullptr, nullptr, "evil.example", true},
        {nullptr, nullptr, "router.evil.example", true},
        {nullptr, nullptr, "router.lan.evil.example", true},
        {nullptr, nullptr, "routerx", true},
        {nullptr, nullptr, "router.lanx", true},
        {nullptr, nullptr, "lan", true},
        {nullptr, nullptr, "fe80::1", true},  // an IPv6 literal is bracketed
        {nullptr, nullptr, "[not-v6]", true},
        {nullptr, nullptr, "256.1.1.1", true},
        {nullptr, nullptr, "", true},
        {nullptr, nullptr, ":81", true},
        {nullptr, nullptr, "192.168.1.1:81:82", true},
        {nullptr, nullptr, "192.168.1.1:123456", true},
        {nullptr, nullptr, "192.168.1.1 x", true},
        // A same-origin request to a rebound name is still a foreign name.
        {"same-origin", "http://evil.example", "evil.example", true},
        {nullptr, "http://evil.example", "evil.example", true},
    };
    for (const Case &c : cases) {
        SiteHeaders h;
        h.fetch_site = opt(c.fetch_site);
        h.origin = opt(c.origin);
        h.host = opt(c.host);
        EXPECT_EQ(site_refusal(h, router_names) != nullptr, c.refused)
            << (c.fetch_site ? c.fetch_site : "-") << " | " << (c.origin ? c.origin : "-") << " | "
            << (c.host ? c.host : "-");
    }
}

TEST(SiteCheck, RouterNamesAskedOnlyForANameAndOnlyWhenSet)
{
    SiteHeaders h;
    h.host = "192.168.1.1:81";
    names_asked = 0;
    EXPECT_EQ(site_refusal(h, counted_names), nullptr);
    EXPECT_EQ(names_asked, 0);
    h.host = "router.lan";
    EXPECT_EQ(site_refusal(h, counted_names), nullptr);
    EXPECT_EQ(names_asked, 1);
    // No host name set: only literals and localhost; no domain: the bare name.
    EXPECT_NE(site_refusal(h, unnamed), nullptr);
    h.host = "";
    EXPECT_NE(site_refusal(h, unnamed), nullptr);
    static const OwnNames bare{"Router", ""};
    h.host = "router";
    EXPECT_EQ(site_refusal(h, []() -> const OwnNames & { return bare; }), nullptr);
    h.host = "router.";
    EXPECT_NE(site_refusal(h, []() -> const OwnNames & { return bare; }), nullptr);
}

TEST(SiteCheck, HeadersFoundOnEveryLineWhateverTheirCase)
{
    SiteHeaders h = site_headers(
        "HTTP/1.1\r\nhost:  router.lan:81 \r\nX-Origin: http://a\r\nOriginal: b\r\n"
        "sec-fetch-site:\tcross-site\r\nORIGIN: http://evil.example");
    EXPECT_EQ(h.host, "router.lan:81");
    EXPECT_EQ(h.fetch_site, "cross-site");
    EXPECT_EQ(h.origin, "http://evil.example");  // the last line counts too
    EXPECT_FALSE(h.repeated);

    // The request line's tail is never a header, even when it looks like one.
    h = site_headers("Host: evil\r\nAccept: */*");
    EXPECT_FALSE(h.host);

    // Bare line feeds separate lines too; a folded line continues its header.
    h = site_headers("HTTP/1.1\nOrigin: http://evil.example\n x\nHost: 10.0.0.1");
    EXPECT_EQ(h.origin, "http://evil.example x");
    EXPECT_EQ(h.host, "10.0.0.1");

    // A header sent twice is refused whichever copy would pass.
    for (const char *text : {"HTTP/1.1\r\nHost: 192.168.1.1\r\nOrigin: http://evil.example\r\n"
                             "Origin: http://192.168.1.1",
                             "HTTP/1.1\r\nHost: 192.168.1.1\r\nhost: 10.0.0.1",
                             "HTTP/1.1\r\nHost: 192.168.1.1\r\nSec-Fetch-Site: cross-site\r\n"
                             "Sec-Fetch-Site: same-origin"}) {
        h = site_headers(text);
        EXPECT_TRUE(h.repeated) << text;
        EXPECT_NE(site_refusal(h, router_names), nullptr) << text;
    }
}

// What a front server makes of a repeated header: one value listing both.
TEST(SiteCheck, ListValuedHeadersAreRefusedLikeRepeatedOnes)
{
    for (const char *text :
         {"HTTP/1.1\r\nHost: 192.168.1.1\r\nSec-Fetch-Site: same-origin, cross-site",
          "HTTP/1.1\r\nHost: 192.168.1.1\r\nSec-Fetch-Site: same-origin\r\n"
          "Origin: http://192.168.1.1, http://evil.example",
          "HTTP/1.1\r\nHost: 192.168.1.1,evil.example"}) {
        SiteHeaders h = site_headers(text);
        EXPECT_TRUE(h.listed) << text;
        EXPECT_STREQ(site_refusal(h, router_names), "Host, Origin or Sec-Fetch-Site holds a list")
            << text;
    }
    EXPECT_EQ(site_refusal(site_headers("HTTP/1.1\r\nHost: 192.168.1.1\r\n"
                                        "Sec-Fetch-Site: same-origin\r\nAccept: a, b"),
                           router_names),
              nullptr);
}

// Random header sets, each built from parts whose verdict is known: the check
// must refuse every one a browser on another site (or a rebound name) could
// send, pass the ones it must pass, and survive long and malformed values.
TEST(SiteCheck, RandomizedHeaderSets)
{
    std::mt19937 rng(20240611);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto junk = [&](size_t max_len) {
        std::string s;
        size_t len = pick(max_len + 1);
        for (size_t i = 0; i < len; ++i)
            s += static_cast<char>(pick(256));
        return s;
    };
    auto flip_case = [&](std::string s) {
        for (char &c : s)
            if (pick(2)) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return s;
    };
    auto port = [&]() { return pick(2) ? ":" + std::to_string(pick(65536)) : std::string(); };

    const char *good_hosts[] = {"192.168.1.1", "10.0.0.2", "[::1]",     "[fe80::1]",
                                "localhost",   "router",   "router.lan"};
    const char *foreign_hosts[] = {"evil.example", "router.evil", "routerlan", "lan", "x"};
    // A value of these can never be a valid host or origin: a character no host holds.
    const char *poison[] = {"/", "@", "\x01", "\x7f", "?", "#", "%", "\"", "\\"};

    for (int round = 0; round < 20000; ++round) {
        // Host: a good one, a foreign one, garbage, or none.
        std::string host_name;
        bool host_ok;
        std::optional<std::string> host;
        switch (pick(5)) {
            case 0:
            case 1:
                host_name = flip_case(good_hosts[pick(std::size(good_hosts))]);
                host = host_name + port();
                host_ok = true;
                break;
            case 2:
                host_name = foreign_hosts[pick(std::size(foreign_hosts))];
                host = host_name + port();
                host_ok = false;
                break;
            case 3:
                host = junk(40) + poison[pick(std::size(poison))] + junk(3000);
                host_ok = false;
                break;
            default:
                host_ok = true;
        }
        // Sec-Fetch-Site: absent, cross-site, or something else (which passes).
        std::optional<std::string> fetch;
        bool cross = false;
        switch (pick(4)) {
            case 0:
                fetch = flip_case("cross-site");
                cross = true;
                break;
            case 1: {
                const char *others[] = {"same-origin", "same-site", "none"};
                fetch = others[pick(3)];
                break;
            }
            case 2:
                fetch = pick(2) ? junk(60) : " " + flip_case("cross-site") + junk(2);
                cross = [&] {  // only the exact word, blanks around it aside, is cross-site
                    std::string v = *fetch;
                    v.erase(0, v.find_first_not_of(" \t"));
                    v.erase(v.find_last_not_of(" \t") + 1);
                    for (char &c : v)
                        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                    return v == "cross-site";
                }();
                break;
            default:
                break;
        }
        // Origin: absent, same host as Host, another host, "null", or garbage.
        std::optional<std::string> origin;
        bool origin_ok = true;
        switch (pick(5)) {
            case 0:
                if (host && host_ok) {
                    origin = (pick(2) ? "http://" : "https://") + flip_case(host_name) + port();
                } else {
                    origin = "http://somewhere.example" + port();
                    origin_ok = false;
                }
                break;
            case 1:
                origin = std::string("http://") + foreign_hosts[pick(std::size(foreign_hosts))] +
                         ".elsewhere" + port();
                origin_ok = false;
                break;
            case 2:
                origin = "null";
                origin_ok = false;
                break;
            case 3:
                origin = "http://" + junk(40) + poison[pick(std::size(poison))] + junk(2000);
                origin_ok = false;
                break;
            default:
                break;
        }

        // The header block as it arrives, in random order, with a Referer that
        // must not matter and lines that only resemble the names.
        std::vector<std::string> lines;
        auto add = [&](const char *name, const std::optional<std::string> &v) {
            if (v) lines.push_back(flip_case(name) + ":" + (pick(2) ? " " : "") + *v);
        };
        add("Host", host);
        add("Origin", origin);
        add("Sec-Fetch-Site", fetch);
        if (pick(2)) lines.push_back("Referer: " + junk(500));
        if (pick(4) == 0) lines.push_back("X-Host: evil.example");
        std::shuffle(lines.begin(), lines.end(), rng);
        std::string text = "HTTP/1.1";
        for (const std::string &l : lines) {
            // Garbage may hold line ends of its own: such a header would be cut
            // where the daemon cuts it, so leave those out of the known verdicts.
            text += "\r\n" + l;
        }
        bool line_breaks = false;
        for (const std::string &l : lines)
            if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos)
                line_breaks = true;

        SiteHeaders h = site_headers(text);
        bool refused = site_refusal(h, router_names) != nullptr;
        if (line_breaks) continue;  // survived; the verdict of a cut value is not known here
        bool expect_pass = host_ok && !cross && (fetch || origin_ok);
        // Without a Host, an Origin never matches.
        if (!fetch && origin && !host) expect_pass = false;
        // A comma anywhere makes a list, refused like a repeated header.
        for (const std::optional<std::string> *v : {&host, &origin, &fetch})
            if (*v && (*v)->find(',') != std::string::npos) expect_pass = false;
        ASSERT_EQ(!refused, expect_pass) << text;
    }
}

}  // namespace
}  // namespace webapid
