// The handler contract and every handler of the web daemon.
//
// A handler runs synchronously on the event loop. It reads parameters with
// Request::param (absent -> nullptr, distinct from ""), the function code with
// Request::function (0 "get", 1 "set"), the client address with
// Request::client_address (may be nullptr). It answers by adding members to the
// reply object (never "opt", "fname", "function" or "error") and returns a result
// code below. Members added before a failure stay in the reply.
#pragma once

#include <json-c/json.h>

#include "login_table.h"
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

using Handler = int (*)(LoginTable &logins, Request &req, json_object *reply);

// Login gate for handlers that need a logged-in client: prints
// "[CGI:%05d]DBG:WARNING: NO LOGIN\n" with the caller's site number and returns
// kResultNoLogin; returns 0 when the request is logged in.
int require_login(const Request &req, int site);

// Reply members. A key added twice keeps only the newer member, at the end.
void reply_int(json_object *reply, const char *key, int value);
void reply_str(json_object *reply, const char *key, const char *value);
void reply_add(json_object *reply, const char *key, json_object *value);

// Handlers, named by their key. Login (login.cc).
int login(LoginTable &, Request &, json_object *);
int login_account(LoginTable &, Request &, json_object *);
// Status pages (status.cc).
int main_page(LoginTable &, Request &, json_object *);  // key "main"
int mininfo(LoginTable &, Request &, json_object *);
int rtime_info(LoginTable &, Request &, json_object *);
int host_list(LoginTable &, Request &, json_object *);
// System settings (settings.cc).
int setting(LoginTable &, Request &, json_object *);
int up_ready(LoginTable &, Request &, json_object *);
int upload_status(LoginTable &, Request &, json_object *);
int local_firmup(LoginTable &, Request &, json_object *);
int workmode(LoginTable &, Request &, json_object *);
int lang(LoginTable &, Request &, json_object *);
int time_conf(LoginTable &, Request &, json_object *);
// WAN page (wan.cc).
int wan_conf(LoginTable &, Request &, json_object *);
// LAN page (lan.cc).
int lan_conf(LoginTable &, Request &, json_object *);
// Wireless pages (wireless.cc).
int wifi_ap(LoginTable &, Request &, json_object *);
int wifi_ap5g(LoginTable &, Request &, json_object *);
int wifi_level(LoginTable &, Request &, json_object *);
int guest_ap(LoginTable &, Request &, json_object *);
// Setup wizard (wizard.cc).
int wzd_conf(LoginTable &, Request &, json_object *);
// DDNS and time (ddns_ntp.cc).
int ddnsv4_conf(LoginTable &, Request &, json_object *);
int ddnsv6_conf(LoginTable &, Request &, json_object *);
int ntp_conf(LoginTable &, Request &, json_object *);
// Firewall lists, DMZ host and remote management (firewall_lists.cc).
int portforward_list(LoginTable &, Request &, json_object *);
int dportfilter_list(LoginTable &, Request &, json_object *);
int sipfilter_list(LoginTable &, Request &, json_object *);
int smacfilter_list(LoginTable &, Request &, json_object *);
int urlfilter_list(LoginTable &, Request &, json_object *);
int dmz_conf(LoginTable &, Request &, json_object *);
int webrm_conf(LoginTable &, Request &, json_object *);
// Firewall rule edits (firewall_edit.cc).
int portforward_conf(LoginTable &, Request &, json_object *);
int dportfilter_conf(LoginTable &, Request &, json_object *);
int sipfilter_conf(LoginTable &, Request &, json_object *);
int smacfilter_conf(LoginTable &, Request &, json_object *);
int urlfilter_conf(LoginTable &, Request &, json_object *);
// VPN client (vpn_client.cc).
int cvpnclient_conf(LoginTable &, Request &, json_object *);
// Cellular modem (cellular.cc).
int g4_conf(LoginTable &, Request &, json_object *);
// WISP and site survey (wisp.cc).
int ap_list(LoginTable &, Request &, json_object *);
int wisp_conf(LoginTable &, Request &, json_object *);

}  // namespace webapid
