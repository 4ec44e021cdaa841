// Request dispatch: handler table lookup, reply envelope, login mark.
#pragma once

#include <string>

#include "handlers.h"
#include "site_check.h"

namespace webapid {

// One row: the key, who may run the handler, and the handler. Only the login
// pages take the login context.
struct HandlerRow {
    const char *key = nullptr;
    Access access = Access::kLogin;
    Handler fn = nullptr;
    LoginHandler login_fn = nullptr;

    constexpr HandlerRow() = default;
    constexpr HandlerRow(const char *k, Handler f, Access a) : key(k), access(a), fn(f) {}
    constexpr HandlerRow(const char *k, LoginHandler f, Access a) : key(k), access(a), login_fn(f)
    {}
};

// The daemon's table: 41 rows ended by an empty row (handler_table.cc).
extern const HandlerRow handler_table[];

// Dispatches req through table (ended by a row whose key is nullptr): adds "opt",
// "fname" and "function" to reply; refuses a method other than GET and POST, a
// request from another site or for a foreign host name (site_refusal, with
// names) with kResultRefused and a log line before any handler runs; marks the
// request logged in when its client address is in the login table and refuses
// it with kResultNoLogin when the row's access asks for a login; answers
// kResultBadParam for a parameter value holding a NUL (what the configuration
// stores would be cut there); returns the handler's result or
// kResultUndispatchable.
int dispatch(const HandlerRow *table, LoginTable &logins, Request &req, json_object *reply,
             OwnNamesSource names);

// dispatch() over handler_table.
int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply);

// The reply object as the client receives it: json-c's spaced text, except that
// a form feed is written "\u000c" like every control character other than
// backspace, tab, newline and carriage return (json-c writes "\f"). Returns
// json-c's own text, or scratch when the text had to be rewritten; nullptr
// when there is no text (json-c or the rewrite ran out of memory).
const char *reply_text(json_object *reply, std::string &scratch);

}  // namespace webapid
