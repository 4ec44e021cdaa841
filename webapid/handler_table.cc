// The handler table, in the order of the user interface's pages.
// A row whose function is nullptr belongs to a page this build does not serve yet.
#include "dispatch.h"
#include "own_names.h"
#include "page.h"

namespace webapid {

const HandlerRow handler_table[] = {
    {"login", login},
    {"main", main_page},
    {"mininfo", mininfo},
    {"rtime_info", rtime_info},
    {"host_list", host_list},
    {"wan_conf", wan_conf},
    {"lan_conf", lan_conf},
    {"wifi_ap", wifi_ap},
    {"wifi_ap5g", wifi_ap5g},
    {"wifi_level", wifi_level},
    {"guest_ap", guest_ap},
    {"login_account", login_account},
    {"setting", setting},
    {"up_ready", up_ready},
    {"upload_status", upload_status},
    {"local_firmup", local_firmup},
    {"workmode", workmode},
    {"wzd_conf", wzd_conf},
    {"lang", lang},
    {"ddnsv4_conf", ddnsv4_conf},
    {"ddnsv6_conf", ddnsv6_conf},
    {"ntp_conf", ntp_conf},
    {"time_conf", time_conf},
    {"portforward_list", portforward_list},
    {"portforward_conf", portforward_conf},
    {"dmz_conf", dmz_conf},
    {"webrm_conf", webrm_conf},
    {"dportfilter_list", dportfilter_list},
    {"dportfilter_conf", dportfilter_conf},
    {"sipfilter_list", sipfilter_list},
    {"sipfilter_conf", sipfilter_conf},
    {"smacfilter_list", smacfilter_list},
    {"smacfilter_conf", smacfilter_conf},
    {"urlfilter_list", urlfilter_list},
    {"urlfilter_conf", urlfilter_conf},
    {"cvpnclient_conf", cvpnclient_conf},
    {"g4_conf", g4_conf},
    {"ap_list", ap_list},
    {"wisp_conf", wisp_conf},
    {nullptr, nullptr},
};

int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply)
{
    PageWrite write;  // what a page stages and does not commit is taken back
    return dispatch(handler_table, logins, req, reply, router_own_names);
}

}  // namespace webapid
