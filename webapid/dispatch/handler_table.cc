// The handler table, in the order of the user interface's pages, with who may
// run each page and which pages' "set" writes the configuration (those run
// inside the pending-change hooks of apply with rollback).
#include "dispatch.h"
#include "own_names.h"
#include "page.h"
#include "pending_write.h"

namespace webapid {

// Forty rows ended by the empty row, whose null key ends the table. login, login_account and
// apply_confirm take a LoginContext and so use the LoginHandler constructor. Only login, mininfo
// and apply_confirm are open to anyone, main decides for itself, and lang needs a login only for
// set. Each Writes::kConfig row's set runs between the pending-change hooks, list pages such as
// portforward_list included.
const HandlerRow handler_table[] = {
    {"login", login, Access::kOpen},
    {"main", main_page, Access::kOwnCheck},
    {"mininfo", mininfo, Access::kOpen},
    {"rtime_info", rtime_info, Access::kLogin},
    {"host_list", host_list, Access::kLogin},
    {"wan_conf", wan_conf, Access::kLogin, Writes::kConfig},
    {"lan_conf", lan_conf, Access::kLogin, Writes::kConfig},
    {"wifi_ap", wifi_ap, Access::kLogin, Writes::kConfig},
    {"wifi_ap5g", wifi_ap5g, Access::kLogin, Writes::kConfig},
    {"wifi_level", wifi_level, Access::kLogin, Writes::kConfig},
    {"guest_ap", guest_ap, Access::kLogin, Writes::kConfig},
    {"login_account", login_account, Access::kLogin, Writes::kConfig},
    {"setting", setting, Access::kLogin},
    {"up_ready", up_ready, Access::kLogin},
    {"upload_status", upload_status, Access::kLogin},
    {"local_firmup", local_firmup, Access::kLogin},
    {"workmode", workmode, Access::kLogin, Writes::kConfig},
    {"wzd_conf", wzd_conf, Access::kLogin, Writes::kConfig},
    {"lang", lang, Access::kOpenForGet},
    {"ddnsv4_conf", ddnsv4_conf, Access::kLogin, Writes::kConfig},
    {"ddnsv6_conf", ddnsv6_conf, Access::kLogin, Writes::kConfig},
    {"ntp_conf", ntp_conf, Access::kLogin, Writes::kConfig},
    {"time_conf", time_conf, Access::kLogin},
    {"portforward_list", portforward_list, Access::kLogin, Writes::kConfig},
    {"portforward_conf", portforward_conf, Access::kLogin, Writes::kConfig},
    {"dmz_conf", dmz_conf, Access::kLogin, Writes::kConfig},
    {"webrm_conf", webrm_conf, Access::kLogin, Writes::kConfig},
    {"dportfilter_list", dportfilter_list, Access::kLogin, Writes::kConfig},
    {"dportfilter_conf", dportfilter_conf, Access::kLogin, Writes::kConfig},
    {"sipfilter_list", sipfilter_list, Access::kLogin, Writes::kConfig},
    {"sipfilter_conf", sipfilter_conf, Access::kLogin, Writes::kConfig},
    {"smacfilter_list", smacfilter_list, Access::kLogin, Writes::kConfig},
    {"smacfilter_conf", smacfilter_conf, Access::kLogin, Writes::kConfig},
    {"urlfilter_list", urlfilter_list, Access::kLogin, Writes::kConfig},
    {"urlfilter_conf", urlfilter_conf, Access::kLogin, Writes::kConfig},
    {"cvpnclient_conf", cvpnclient_conf, Access::kLogin, Writes::kConfig},
    {"g4_conf", g4_conf, Access::kLogin, Writes::kConfig},
    {"ap_list", ap_list, Access::kLogin},
    {"wisp_conf", wisp_conf, Access::kLogin, Writes::kConfig},
    {"apply_confirm", apply_confirm, Access::kOpen},
    {},
};

int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply)
{
    // Declared before dispatch runs, so it is destroyed only after dispatch has returned, after
    // pending_write_end when a configuration write ran.
    PageWrite write;  // what a page stages and does not commit is taken back
    // Built once on the first call; dispatch gets its address on every request and calls
    // pending_write_begin only after the access check has passed.
    static const ConfigWriteHooks hooks{pending_write_begin, pending_write_end};
    return dispatch(handler_table, logins, req, reply, router_own_names, &hooks);
}

}  // namespace webapid
