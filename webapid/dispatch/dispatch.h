// Request dispatch: handler table lookup, reply envelope, login mark.
#pragma once

#include <string>

#include "handlers.h"
#include "site_check.h"

namespace webapid {

// What a row's "set" does: kConfig rows write the configuration (a page's
// save), and their writes go through the ConfigWriteHooks.
enum class Writes : unsigned char { kNothing, kConfig };

// One row: the key, who may run the handler, the handler, and whether its "set"
// writes the configuration. Only the login pages take the login context.
struct HandlerRow {
    const char *key = nullptr;
    Access access = Access::kLogin;
    Handler fn = nullptr;
    LoginHandler login_fn = nullptr;
    Writes writes = Writes::kNothing;

    constexpr HandlerRow() = default;
    constexpr HandlerRow(const char *k, Handler f, Access a, Writes w = Writes::kNothing)
        : key(k), access(a), fn(f), writes(w)
    {}
    constexpr HandlerRow(const char *k, LoginHandler f, Access a, Writes w = Writes::kNothing)
        : key(k), access(a), login_fn(f), writes(w)
    {}
};

// Wraps every configuration write (a kConfig row called with "set") once its
// access has been checked: begin may refuse it (a non-zero result answers and
// the handler never runs); end gets the handler's result and answers the final
// one. Either may be null.
struct ConfigWriteHooks {
    int (*begin)(Request &req, json_object *reply) = nullptr;
    int (*end)(Request &req, json_object *reply, int result) = nullptr;
};

// The daemon's table: 40 rows ended by an empty row (handler_table.cc).
extern const HandlerRow handler_table[];

// Dispatches req through table (ended by a row whose key is nullptr): adds "opt",
// "fname" and "function" to reply; refuses a method other than GET and POST, a
// request from another site or for a foreign host name (site_refusal, with
// names) with kResultRefused and a log line before any handler runs; marks the
// request logged in when its client address is in the login table and refuses
// it with kResultNoLogin when the row's access asks for a login; answers
// kResultBadParam for a parameter value holding a NUL (what the configuration
// stores would be cut there); returns the handler's result or
// kResultUndispatchable. A configuration write runs inside hooks (when given).
int dispatch(const HandlerRow *table, LoginTable &logins, Request &req, json_object *reply,
             OwnNamesSource names, const ConfigWriteHooks *hooks = nullptr);

// dispatch() over handler_table.
int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply);

// The reply object as the client receives it: json-c's spaced text, except that
// a form feed is written "\u000c" like every control character other than
// backspace, tab, newline and carriage return (json-c writes "\f"). Returns
// json-c's own text, or scratch when the text had to be rewritten; nullptr
// when there is no text (json-c or the rewrite ran out of memory).
const char *reply_text(json_object *reply, std::string &scratch);

}  // namespace webapid
