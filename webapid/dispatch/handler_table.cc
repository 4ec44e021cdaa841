// The handler table, in the order of the user interface's pages, with who may
// run each page.
#include "dispatch.h"
#include "own_names.h"
#include "page.h"

namespace webapid {

const HandlerRow handler_table[] = {
    {"login", login, Access::kOpen},
    {"main", main_page, Access::kOwnCheck},
    {"mininfo", mininfo, Access::kOpen},
    {"rtime_info", rtime_info, Access::kLogin},
    {"host_list", host_list, Access::kLogin},
    {"wan_conf", wan_conf, Access::kLogin},
    {"lan_conf", lan_conf, Access::kLogin},
    {"wifi_ap", wifi_ap, Access::kLogin},
    {"wifi_ap5g", wifi_ap5g, Access::kLogin},
    {"wifi_level", wifi_level, Access::kLogin},
    {"guest_ap", guest_ap, Access::kLogin},
    {"login_account", login_account, Access::kLogin},
    {"setting", setting, Access::kLogin},
    {"up_ready", up_ready, Access::kLogin},
    {"upload_status", upload_status, Access::kLogin},
    {"local_firmup", local_firmup, Access::kLogin},
    {"firmware_check", firmware_check, Access::kLogin},
    {"backup", backup, Access::kLogin},
    {"restore", restore, Access::kLogin},
    {"workmode", workmode, Access::kLogin},
    {"wzd_conf", wzd_conf, Access::kLogin},
    {"lang", lang, Access::kOpenForGet},
    {"ddnsv4_conf", ddnsv4_conf, Access::kLogin},
    {"ddnsv6_conf", ddnsv6_conf, Access::kLogin},
    {"ntp_conf", ntp_conf, Access::kLogin},
    {"time_conf", time_conf, Access::kLogin},
    {"portforward_list", portforward_list, Access::kLogin},
    {"portforward_conf", portforward_conf, Access::kLogin},
    {"dmz_conf", dmz_conf, Access::kLogin},
    {"webrm_conf", webrm_conf, Access::kLogin},
    {"dportfilter_list", dportfilter_list, Access::kLogin},
    {"dportfilter_conf", dportfilter_conf, Access::kLogin},
    {"sipfilter_list", sipfilter_list, Access::kLogin},
    {"sipfilter_conf", sipfilter_conf, Access::kLogin},
    {"smacfilter_list", smacfilter_list, Access::kLogin},
    {"smacfilter_conf", smacfilter_conf, Access::kLogin},
    {"urlfilter_list", urlfilter_list, Access::kLogin},
    {"urlfilter_conf", urlfilter_conf, Access::kLogin},
    {"cvpnclient_conf", cvpnclient_conf, Access::kLogin},
    {"g4_conf", g4_conf, Access::kLogin},
    {"ap_list", ap_list, Access::kLogin},
    {"wisp_conf", wisp_conf, Access::kLogin},
    {},
};

int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply)
{
    PageWrite write;  // what a page stages and does not commit is taken back
    return dispatch(handler_table, logins, req, reply, router_own_names);
}

}  // namespace webapid
