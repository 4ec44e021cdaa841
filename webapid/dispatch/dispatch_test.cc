/*
 * Drives dispatch() through a six-row test table whose handlers all add "value": 7, so a test
 * tells whether a handler ran by that member. run() builds a Request, dispatches it, appends the
 * result as "error" and returns the reply text. Tests cover the opt/fname/function envelope, login
 * checks, site and method refusals, values holding a NUL, configuration-write hooks and
 * reply_text's escaping. The fixture sends the log to stdout and gives each test a fresh reply
 * object. Tests that dispatch more than once must replace that object between calls, because
 * members accumulate in it.
 */
#include "dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"

namespace webapid {
namespace {

// Every row's handler ends here, so "value": 7 in a reply shows a handler ran, and its absence
// shows dispatch refused first.
int answer(Request &, json_object *reply)
{
    reply_int(reply, "value", 7);
    return 0;
}

// A login page: it gets the login table through its context.
int log_in(LoginContext &ctx, Request &req, json_object *reply)
{
    // Adding the requesting address is how OpenPages sees that the login row received the
    // fixture's table: the table grows from 0 to 1.
    ctx.logins.add(req.client_address());
    return answer(req, reply);
}

// The names source handed to every dispatch call here: one empty OwnNames shared by all tests.
const OwnNames &no_names()
{
    static const OwnNames none;
    return none;
}

// One row for each Access kind plus a kConfig row; the default-constructed last row has a null key
// and ends the table.
const HandlerRow kTable[] = {
    {"login", log_in, Access::kOpen},
    {"mininfo", answer, Access::kOpen},
    {"main", answer, Access::kOwnCheck},
    {"lang", answer, Access::kOpenForGet},
    {"secret", answer, Access::kLogin},
    {"save", answer, Access::kLogin, Writes::kConfig},
    {},
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Log lines go to stdout so a test can capture them with CaptureStdout.
        log_to_stdout();
        reply = json_object_new_object();
        logins.sweep(1000);
    }
    void TearDown() override { json_object_put(reply); }

    // The reply text as the client would receive it (with "error" at the end).
    std::string run(std::initializer_list<std::pair<const char *, const char *>> params,
                    const char *client = "192.168.1.5", SiteHeaders site = {})
    {
        Request req;
        req.site = std::move(site);
        for (auto &p : params)
            req.params.emplace_back(p.first, p.second);
        req.has_client = client != nullptr;
        if (client) req.client = client;
        // The result is added after dispatch has filled the reply, so "error" is always the last
        // member of the returned text.
        reply_int(reply, "error", dispatch(kTable, logins, req, reply, no_names));
        return json_object_to_json_string(reply);
    }

    LoginTable logins;
    json_object *reply;
};

TEST_F(DispatchTest, UndispatchableEnvelopes)
{
    // opt "main" with neither fname nor function gets no envelope member, and neither does an
    // unknown key; with fname and the function "put", opt and fname are echoed but function is
    // not.
    EXPECT_EQ(run({{"opt", "main"}}), R"({ "error": 20100000 })");
    // run() adds to the fixture's object, so each further run starts from a new one, or earlier
    // members would stay in the text.
    json_object_put(reply);
    reply = json_object_new_object();
    EXPECT_EQ(run({{"opt", "nosuch"}, {"fname", "x"}, {"function", "get"}}),
              R"({ "error": 20100000 })");
    json_object_put(reply);
    reply = json_object_new_object();
    EXPECT_EQ(run({{"opt", "main"}, {"fname", "x"}, {"function", "put"}}),
              R"({ "opt": "main", "fname": "x", "error": 20100000 })");
}

TEST_F(DispatchTest, SuccessfulReplyMemberOrderAndEscapes)
{
    // mininfo is open, so "set" runs without a login; the handler's members sit between function
    // and error, and json-c writes the slash in a/b as "\/".
    EXPECT_EQ(
        run({{"opt", "mininfo"}, {"fname", "a/b"}, {"function", "set"}}),
        R"({ "opt": "mininfo", "fname": "a\/b", "function": "set", "value": 7, "error": 0 })");
}

TEST_F(DispatchTest, ProtectedHandlerNeedsLoggedInClient)
{
    auto secret = {std::pair{"opt", "secret"}, {"fname", "x"}, {"function", "get"}};
    // 10007 is kResultNoLogin: the envelope is echoed but the handler's value is not.
    EXPECT_EQ(run(secret),
              R"({ "opt": "secret", "fname": "x", "function": "get", "error": 10007 })");
    EXPECT_EQ(logins.size(), 0u);  // a request alone never logs a client in
    // Adding the fixture's default client address by hand is what lets the second run reach the
    // handler.
    logins.add("192.168.1.5");
    json_object_put(reply);
    reply = json_object_new_object();
    EXPECT_EQ(run(secret),
              R"({ "opt": "secret", "fname": "x", "function": "get", "value": 7, "error": 0 })");
}

TEST_F(DispatchTest, LoopbackAndMissingAddressAreNeverLoggedIn)
{
    logins.add("127.0.0.1");
    for (const char *client : {"127.0.0.1", static_cast<const char *>(nullptr)}) {
        json_object_put(reply);
        reply = json_object_new_object();
        EXPECT_NE(
            run({{"opt", "secret"}, {"fname", "x"}, {"function", "get"}}, client).find("10007"),
            std::string::npos);
    }
}

// The access column of each row, for a client that has not logged in.
TEST_F(DispatchTest, OpenPages)
{
    // Open and own-check rows run for get, the kOpenForGet row refuses set, and the login row runs
    // set; keep the login case last, since running it earlier would log the client in and let the
    // later refusals pass.
    struct Case {
        const char *opt, *function;
        bool open;
    } cases[] = {
        {"mininfo", "get", true}, {"main", "get", true},    {"lang", "get", true},
        {"lang", "set", false},   {"secret", "set", false}, {"login", "set", true},
    };
    for (const Case &c : cases) {
        json_object_put(reply);
        reply = json_object_new_object();
        std::string text = run({{"opt", c.opt}, {"fname", "x"}, {"function", c.function}});
        EXPECT_EQ(text.find("\"value\": 7") != std::string::npos, c.open) << c.opt << " " << text;
    }
    EXPECT_EQ(logins.size(), 1u);  // the login row's handler (last) got the table
}

TEST_F(DispatchTest, OtherSitesAndForeignHostsAreRefusedBeforeAnyHandler)
{
    // The client is logged in, so each 10001 below comes from the site check alone, for the open
    // login page and the login-only page alike; the local Host with a port and a matching Origin
    // still runs the handler.
    logins.add("192.168.1.5");
    SiteHeaders cross, rebound, local;
    cross.fetch_site = "cross-site";
    rebound.host = "evil.example";
    local.host = "192.168.1.1:81";
    local.origin = "http://192.168.1.1";
    for (const char *opt : {"login", "secret"}) {
        for (const SiteHeaders &site : {cross, rebound}) {
            json_object_put(reply);
            reply = json_object_new_object();
            EXPECT_EQ(run({{"opt", opt}, {"fname", "x"}, {"function", "set"}}, "192.168.1.5", site),
                      std::string(R"({ "opt": ")") + opt +
                          R"(", "fname": "x", "function": "set", "error": 10001 })");
        }
        json_object_put(reply);
        reply = json_object_new_object();
        EXPECT_NE(run({{"opt", opt}, {"fname", "x"}, {"function", "set"}}, "192.168.1.5", local)
                      .find(R"("value": 7, "error": 0)"),
                  std::string::npos);
    }
    // One log line names the reason.
    json_object_put(reply);
    reply = json_object_new_object();
    // Capturing works only because SetUp sent the log to stdout.
    testing::internal::CaptureStdout();
    run({{"opt", "secret"}, {"fname", "x"}, {"function", "get"}}, "192.168.1.5", cross);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("request refused: cross-site request (Sec-Fetch-Site)\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("go to hanle function"), std::string::npos) << out;
}

// Only GET and POST run a page; the envelope still names it.
TEST_F(DispatchTest, OtherMethodsRunNothing)
{
    logins.add("192.168.1.5");
    // Method names compare case-sensitively: lowercase "get" is refused like PUT or HEAD, and only
    // exact "GET" and "POST" reach the logged-in secret page.
    for (const char *method : {"PUT", "DELETE", "TRACE", "OPTIONS", "HEAD", "get", "GET", "POST"}) {
        json_object_put(reply);
        reply = json_object_new_object();
        Request req;
        req.method = method;
        req.params = {{"opt", "secret"}, {"fname", "x"}, {"function", "set"}};
        req.has_client = true;
        req.client = "192.168.1.5";
        int code = dispatch(kTable, logins, req, reply, no_names);
        bool runs = std::string(method) == "GET" || std::string(method) == "POST";
        // 10001 is kResultRefused; opt stays in the reply either way.
        EXPECT_EQ(code, runs ? 0 : 10001) << method;
        EXPECT_EQ(json_object_object_get_ex(reply, "value", nullptr), runs) << method;
        EXPECT_TRUE(json_object_object_get_ex(reply, "opt", nullptr)) << method;
    }
}

// A decoded NUL would store the value cut short: refused before the page runs.
TEST_F(DispatchTest, ValueHoldingANulIsABadParameter)
{
    logins.add("192.168.1.5");
    Request req;
    req.params = {
        {"opt", "secret"}, {"fname", "x"}, {"function", "set"}, {"ssid", std::string("ab\0cd", 5)}};
    req.has_client = true;
    req.client = "192.168.1.5";
    // The client is logged in and secret is a login row, so only the NUL makes this
    // kResultBadParam (10002).
    EXPECT_EQ(dispatch(kTable, logins, req, reply, no_names), 10002);
    EXPECT_FALSE(json_object_object_get_ex(reply, "value", nullptr));  // the page never ran
}

// The hooks see configuration writes only, after the login check.
int hook_calls;
// Counts each call and refuses with 10001 and a "message" member only when the request carries a
// "refuse" parameter.
int refuse_begin(Request &req, json_object *reply)
{
    ++hook_calls;
    if (!req.param("refuse")) return 0;
    reply_str(reply, "message", "no");
    return 10001;
}
int mark_end(Request &, json_object *reply, int result)
{
    ++hook_calls;
    reply_int(reply, "seen", result);
    return result;
}

TEST_F(DispatchTest, ConfigurationWritesRunInsideTheHooks)
{
    // A logged-in save set runs both hooks (seen 0); a refused begin is the only call, so neither
    // the handler nor end runs; a get or a non-kConfig row runs no hook; without a login, 10007
    // comes before any hook.
    const ConfigWriteHooks hooks{refuse_begin, mark_end};
    const struct {
        std::vector<std::pair<std::string, std::string>> params;
        bool logged_in;
        int calls, error;
        const char *members;  // between "function" and "error"
    } cases[] = {
        {{{"opt", "save"}, {"function", "set"}}, true, 2, 0, R"("value": 7, "seen": 0)"},
        {{{"opt", "save"}, {"function", "set"}, {"refuse", "1"}},
         true,
         1,
         10001,
         R"("message": "no")"},
        {{{"opt", "save"}, {"function", "get"}}, true, 0, 0, R"("value": 7)"},
        {{{"opt", "secret"}, {"function", "set"}}, true, 0, 0, R"("value": 7)"},
        {{{"opt", "save"}, {"function", "set"}}, false, 0, 10007, nullptr},
    };
    for (const auto &c : cases) {
        hook_calls = 0;
        // logins is shared by all cases, so each one sets its own login state.
        logins.clear();
        if (c.logged_in) logins.add("192.168.1.5");
        // A separate object per case, so no member of an earlier case can satisfy the find.
        json_object *out = json_object_new_object();
        Request req;
        req.params = c.params;
        req.params.emplace_back("fname", "x");
        req.has_client = true;
        req.client = "192.168.1.5";
        EXPECT_EQ(dispatch(kTable, logins, req, out, no_names, &hooks), c.error);
        EXPECT_EQ(hook_calls, c.calls);
        if (c.members) {
            std::string text = json_object_to_json_string(out);
            EXPECT_NE(text.find(c.members), std::string::npos) << text;
        }
        json_object_put(out);
    }
}

TEST(ReplyText, ControlCharactersOtherThanBTNRAreUnicodeEscapes)
{
    struct Case {
        const char *value, *text;
    } cases[] = {
        {"a\fb", R"({ "v": "a\u000cb" })"},
        {"\\f\\\f\x01", R"({ "v": "\\f\\\u000c\u0001" })"},  // backslash before "f" / form feed
        {"\b\t\n\r/", R"({ "v": "\b\t\n\r\/" })"},
    };
    for (const Case &c : cases) {
        json_object *reply = json_object_new_object();
        reply_str(reply, "v", c.value);
        std::string scratch;
        // reply_text may return scratch's buffer, so scratch must outlive the comparison.
        EXPECT_STREQ(reply_text(reply, scratch), c.text) << c.text;
        json_object_put(reply);
    }
}

}  // namespace
}  // namespace webapid
