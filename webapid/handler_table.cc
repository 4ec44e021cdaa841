// The handler table, in the order the user interface has always been served.
// A row whose function is nullptr belongs to a page this build does not serve yet.
#include "dispatch.h"
#include "own_names.h"

namespace webapid {

const HandlerRow handler_table[] = {
    {"login", login},
    {"main", main},
    {"mininfo", mininfo},
    {"rtime_info", rtime_info},
    {"host_list", host_list},
    {"wan_conf", nullptr},
    {"lan_conf", nullptr},
    {"wifi_ap", nullptr},
    {"wifi_ap5g", nullptr},
    {"wifi_level", nullptr},
    {"guest_ap", nullptr},
    {"login_account", login_account},
    {"setting", setting},
    {"up_ready", up_ready},
    {"upload_status", upload_status},
    {"local_firmup", local_firmup},
    {"workmode", workmode},
    {"wzd_conf", nullptr},
    {"lang", lang},
    {"ddnsv4_conf", nullptr},
    {"ddnsv6_conf", nullptr},
    {"ntp_conf", nullptr},
    {"time_conf", time_conf},
    {"portforward_list", nullptr},
    {"portforward_conf", nullptr},
    {"dmz_conf", nullptr},
    {"webrm_conf", nullptr},
    {"dportfilter_list", nullptr},
    {"dportfilter_conf", nullptr},
    {"sipfilter_list", nullptr},
    {"sipfilter_conf", nullptr},
    {"smacfilter_list", nullptr},
    {"smacfilter_conf", nullptr},
    {"urlfilter_list", nullptr},
    {"urlfilter_conf", nullptr},
    {"cvpnclient_conf", nullptr},
    {"g4_conf", nullptr},
    {"ap_list", nullptr},
    {"wisp_conf", nullptr},
    {nullptr, nullptr},
};

int cgi_protocol_handler(LoginTable &logins, Request &req, json_object *reply)
{
    return dispatch(handler_table, logins, req, reply, router_own_names);
}

}  // namespace webapid
