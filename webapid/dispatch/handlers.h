// The handler contract and every handler of the web daemon.
//
// A handler runs synchronously on the event loop. It reads parameters with
// Request::param (absent -> nullptr, distinct from ""), the function code with
// Request::function (0 "get", 1 "set"), the client address with
// Request::client_address (may be nullptr). It answers by adding members to the
// reply object (never "opt", "fname", "function" or "error") and returns a result
// code below. Members added before a failure stay in the reply.
//
// Who may run a handler is its row's Access in the handler table, applied by
// the dispatcher before the handler runs: a handler never checks the login
// itself, except a kOwnCheck page, which decides what a visitor sees. This
// header is the whole of what pages see of the login policy.
#pragma once

#include <json-c/json.h>

#include "login_table.h"
#include "password.h"
#include "request.h"

namespace webapid {

enum ResultCode : int {
    kResultOk = 0,
    kResultRefused = 10001,   // refused or not available
    kResultBadParam = 10002,  // parameter missing/invalid, or wrong get/set
    kResultNoLogin = 10007,   // request not logged in
    kResultBadImage = 10011,  // uploaded firmware image rejected
    kResultUndispatchable = 20100000,
};

using Handler = int (*)(Request &req, json_object *reply);

// What the two login pages change of the daemon's login state: the table of
// logged-in clients and its throttle of failing addresses. Passwords are hashed
// and checked with password.h.
struct LoginContext {
    LoginTable &logins;
};
using LoginHandler = int (*)(LoginContext &ctx, Request &req, json_object *reply);

// Who may run a handler (a column of the handler table).
enum class Access : unsigned char {
    kLogin,       // a logged-in client only
    kOpen,        // anyone
    kOpenForGet,  // anyone may read ("get"); writing needs a login
    kOwnCheck,    // anyone; the handler shows a visitor less, or refuses with require_login
};

// For kOwnCheck handlers: prints "[CGI:%05d]DBG:WARNING: NO LOGIN\n" with the
// caller's site number and returns kResultNoLogin; returns 0 when the request
// is logged in.
int require_login(const Request &req, int site);

// Reply members. A key added twice keeps only the newer member, at the end.
void reply_int(json_object *reply, const char *key, int value);
void reply_str(json_object *reply, const char *key, const char *value);
void reply_add(json_object *reply, const char *key, json_object *value);

// Handlers, named by their key. Login (login.cc).
int login(LoginContext &, Request &, json_object *);
int login_account(LoginContext &, Request &, json_object *);
// Confirming or undoing a pending change (pending_write.cc); the token is
// checked under the login throttle.
int apply_confirm(LoginContext &, Request &, json_object *);
// Status pages (status.cc).
int main_page(Request &, json_object *);  // key "main"
int mininfo(Request &, json_object *);
int rtime_info(Request &, json_object *);
int host_list(Request &, json_object *);
// System settings (settings.cc).
int setting(Request &, json_object *);
int up_ready(Request &, json_object *);
int upload_status(Request &, json_object *);
int local_firmup(Request &, json_object *);
int workmode(Request &, json_object *);
int lang(Request &, json_object *);
int time_conf(Request &, json_object *);
// WAN page (wan.cc).
int wan_conf(Request &, json_object *);
// LAN page (lan.cc).
int lan_conf(Request &, json_object *);
// Wireless pages (wireless.cc).
int wifi_ap(Request &, json_object *);
int wifi_ap5g(Request &, json_object *);
int wifi_level(Request &, json_object *);
int guest_ap(Request &, json_object *);
// Setup wizard (wizard.cc).
int wzd_conf(Request &, json_object *);
// DDNS and time (ddns_ntp.cc).
int ddnsv4_conf(Request &, json_object *);
int ddnsv6_conf(Request &, json_object *);
int ntp_conf(Request &, json_object *);
// Firewall lists, DMZ host and remote management (firewall_lists.cc).
int portforward_list(Request &, json_object *);
int dportfilter_list(Request &, json_object *);
int sipfilter_list(Request &, json_object *);
int smacfilter_list(Request &, json_object *);
int urlfilter_list(Request &, json_object *);
int dmz_conf(Request &, json_object *);
int webrm_conf(Request &, json_object *);
// Firewall rule edits (firewall_edit.cc).
int portforward_conf(Request &, json_object *);
int dportfilter_conf(Request &, json_object *);
int sipfilter_conf(Request &, json_object *);
int smacfilter_conf(Request &, json_object *);
int urlfilter_conf(Request &, json_object *);
// VPN client (vpn_client.cc).
int cvpnclient_conf(Request &, json_object *);
// Cellular modem (cellular.cc).
int g4_conf(Request &, json_object *);
// WISP and site survey (wisp.cc).
int ap_list(Request &, json_object *);
int wisp_conf(Request &, json_object *);

}  // namespace webapid
