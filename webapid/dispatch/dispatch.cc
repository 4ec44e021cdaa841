#include "dispatch.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <new>

#include "discarded_output.h"
#include "log.h"

namespace webapid {
namespace {

// Linear scan up to the row whose key is null; with duplicate keys the first row wins.
const HandlerRow *find_row(const HandlerRow *table, const char *key)
{
    for (const HandlerRow *row = table; row->key; ++row)
        if (strcmp(row->key, key) == 0) return row;
    return nullptr;
}

// Function code 0 is a get and 1 a set, as the reply's "function" shows. kOpenForGet lets gets
// through and gates every other code. kOpen and kOwnCheck are never gated here.
bool needs_login(Access access, int function_code)
{
    switch (access) {
        case Access::kOpen:
        case Access::kOwnCheck:
            return false;
        case Access::kOpenForGet:
            return function_code != 0;
        case Access::kLogin:
            break;
    }
    return true;
}

// A value that held "%00": the configuration would silently store it cut.
bool holds_nul(const Request &req)
{
    for (const auto &p : req.params)
        if (p.second.find('\0') != std::string::npos) return true;
    return false;
}

bool logged_in(LoginTable &logins, const Request &req)
{
    const char *client = req.client_address();
    // refresh runs only for clients that admits accepts, and a result of 0 counts as logged in.
    return LoginTable::admits(client) && logins.refresh(client) == 0;
}

}  // namespace

// site appears only in the warning line.
int require_login(const Request &req, int site)
{
    if (req.logged_in) return 0;
    if (!base::stdout_discarded()) printf("[CGI:%05d]DBG:WARNING: NO LOGIN\n", site);
    return kResultNoLogin;
}

void reply_add(json_object *reply, const char *key, json_object *value)
{
    // Deleting first means a key written twice ends with one entry, holding the last value.
    json_object_object_del(reply, key);
    json_object_object_add(reply, key, value);
}

void reply_int(json_object *reply, const char *key, int value)
{
    reply_add(reply, key, json_object_new_int(value));
}

void reply_str(json_object *reply, const char *key, const char *value)
{
    reply_add(reply, key, json_object_new_string(value));
}

const char *reply_text(json_object *reply, std::string &scratch)
{
    const char *text = json_object_to_json_string(reply);
    if (!text || !strstr(text, "\\f")) return text;
    // Backslashes occur only as escapes inside strings: walk them in pairs so an
    // escaped backslash followed by an "f" is left alone.
    try {
        scratch.clear();
        for (const char *p = text; *p; ++p) {
            // A lone backslash at the very end is copied unchanged.
            if (*p != '\\' || !p[1]) {
                scratch += *p;
                continue;
            }
            ++p;
            if (*p == 'f') {
                scratch += "\\u000c";
            } else {
                scratch += '\\';
                scratch += *p;
            }
        }
    } catch (const std::bad_alloc &) {
        return nullptr;  // out of memory: no reply text, as when json-c fails
    }
    return scratch.c_str();
}

int dispatch(const HandlerRow *table, LoginTable &logins, Request &req, json_object *reply,
             OwnNamesSource names, const ConfigWriteHooks *hooks)
{
    const char *opt = req.param("opt");
    const char *fname = req.param("fname");
    // A missing opt or fname, or an unknown opt, returns before anything is written to the reply.
    if (!opt || !fname) return kResultUndispatchable;
    const HandlerRow *row = find_row(table, opt);
    if (!row) return kResultUndispatchable;
    reply_str(reply, "opt", opt);
    reply_str(reply, "fname", fname);
    int code = req.function();
    // By the time the function code is checked, "opt" and "fname" are already in the reply.
    if (code == -1) return kResultUndispatchable;
    reply_str(reply, "function", code == 1 ? "set" : "get");

    if (req.method != "GET" && req.method != "POST") {
        log_line("cgi_protocol_handler", __LINE__, "request refused: method %s\n",
                 req.method.c_str());
        return kResultRefused;
    }
    if (const char *why = site_refusal(req.site, names)) {
        log_line("cgi_protocol_handler", __LINE__, "request refused: %s\n", why);
        return kResultRefused;
    }

    // Only a successful login adds a client; a request merely keeps it alive.
    req.logged_in = logged_in(logins, req);
    log_line("cgi_protocol_handler", 438, "go to hanle function\n\n");
    if (needs_login(row->access, code)) {
        int refused = require_login(req, 438);
        if (refused) return refused;
    }
    if (holds_nul(req)) return kResultBadParam;
    log_flush();
    // Hooks run only when a row writes configuration and is called as a set. A refusal from begin
    // skips both the handler and end.
    const bool config_write = hooks && row->writes == Writes::kConfig && code == 1;
    if (config_write && hooks->begin) {
        if (int refused = hooks->begin(req, reply)) return refused;
    }
    int result;
    if (row->login_fn) {
        LoginContext ctx{logins};
        result = row->login_fn(ctx, req, reply);
    } else {
        result = row->fn(req, reply);
    }
    // end receives the handler's result and may replace it.
    if (config_write && hooks->end) result = hooks->end(req, reply, result);
    return result;
}

}  // namespace webapid
