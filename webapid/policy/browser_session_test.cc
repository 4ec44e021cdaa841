#include "browser_session.h"

#include <gtest/gtest.h>

#include "login_table.h"

namespace webapid {
namespace {

constexpr const char *kBrowser = "192.168.1.100";

TEST(BrowserSession, TokensAreFreshAndLongEnough)
{
    const std::string a = new_session_token(), b = new_session_token();
    EXPECT_EQ(a.size(), 32u);  // 128 bits
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(same_token(a, a));
    EXPECT_FALSE(same_token(a, b));
    EXPECT_FALSE(same_token(a, a.substr(0, 31)));
    EXPECT_EQ(session_cookie("abc"), "sid=abc; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(ended_session_cookie(), "sid=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
}

TEST(BrowserSession, TokenFromTheCookieHeader)
{
    struct Case {
        const char *header;
        const char *token;  // nullptr: none
    } cases[] = {
        {"sid=abc", "abc"},
        {"lang=en; sid=abc; x=1", "abc"},
        {" sid = abc ;", "abc"},
        {"sid=", ""},
        {"xsid=abc; sidx=def", nullptr},
        {"sid=abc; sid=def", nullptr},  // sent twice: which one was meant is unknown
        {"", nullptr},
    };
    for (const Case &c : cases) {
        std::optional<std::string_view> t = session_token(c.header);
        if (!c.token)
            EXPECT_FALSE(t) << c.header;
        else
            EXPECT_EQ(t.value_or("(none)"), c.token) << c.header;
    }
}

TEST(BrowserSession, IdleSetting)
{
    EXPECT_EQ(session_idle_setting(nullptr), kSessionIdleDefault);
    EXPECT_EQ(session_idle_setting(""), kSessionIdleDefault);
    EXPECT_EQ(session_idle_setting("5"), 5);
    EXPECT_EQ(session_idle_setting("43200"), 43200);
    for (const char *bad : {"0", "43201", "-5", "5s", " 5", "99999999999"})
        EXPECT_EQ(session_idle_setting(bad), kSessionIdleDefault) << bad;
}

TEST(BrowserSession, ABoundLoginAdmitsOnlyItsToken)
{
    LoginTable t;
    t.sweep(1000);
    ASSERT_EQ(t.add_session(kBrowser, "tok1", 60), 0);
    EXPECT_EQ(t.admit(kBrowser, "tok1"), 0);
    EXPECT_EQ(t.admit(kBrowser, std::nullopt), -1);  // a second browser, or a script
    EXPECT_EQ(t.admit(kBrowser, "tok2"), -1);
    EXPECT_EQ(t.admit(kBrowser, ""), -1);
    EXPECT_EQ(t.refresh(kBrowser), -1);
    EXPECT_EQ(t.admit("192.168.1.7", "tok1"), -1);  // the token is the address's only
    // A new browser login replaces the token; a login without a session ends the binding.
    ASSERT_EQ(t.add_session(kBrowser, "tok2", 60), 0);
    EXPECT_EQ(t.admit(kBrowser, "tok1"), -1);
    EXPECT_EQ(t.admit(kBrowser, "tok2"), 0);
    ASSERT_EQ(t.add(kBrowser), 0);
    EXPECT_EQ(t.admit(kBrowser, std::nullopt), 0);
    EXPECT_EQ(t.admit(kBrowser, "tok2"), 0);
    EXPECT_EQ(t.size(), 1u);
}

TEST(BrowserSession, EndsWhenIdleAtLogoutAndAtPasswordChange)
{
    LoginTable t;
    t.sweep(1000);
    t.add_session(kBrowser, "tok", 60);
    t.add("192.168.1.7");  // a script's login keeps the long limit
    for (time_t now = 1000; now <= 1060; now += 10)
        t.sweep(now);
    EXPECT_EQ(t.admit(kBrowser, "tok"), 0);  // exactly the limit: still there; seen at 1060
    t.sweep(1100);
    EXPECT_EQ(t.admit(kBrowser, "wrong"), -1);  // a refused request keeps nothing alive
    t.sweep(1121);
    EXPECT_EQ(t.admit(kBrowser, "tok"), -1);  // idle 61 s: ended, and its login with it
    EXPECT_EQ(t.admit(kBrowser, std::nullopt), -1);
    EXPECT_EQ(t.refresh("192.168.1.7"), 0);

    t.add_session(kBrowser, "tok", 60);
    t.remove(kBrowser);  // log out
    EXPECT_EQ(t.admit(kBrowser, "tok"), -1);
    EXPECT_EQ(t.refresh("192.168.1.7"), 0);

    t.add_session(kBrowser, "tok", 60);
    t.clear();  // the password changed: every login ends
    EXPECT_EQ(t.admit(kBrowser, "tok"), -1);
    EXPECT_EQ(t.size(), 0u);
}

}  // namespace
}  // namespace webapid
