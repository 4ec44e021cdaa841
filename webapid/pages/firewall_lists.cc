// The firewall list pages: the five user rule lists as the pages show them,
// the DMZ host and remote web management.
#include "firewall_lists.h"

#include "handlers.h"
#include "input_check.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

// The member order of a listed rule: index, name, the value fields, enable.
json_object *rule_object(const rules::ListFormat &format, const rules::Rule &rule)
{
    json_object *obj = json_object_new_object();
    reply_int(obj, "index", rule.index);
    reply_str(obj, "name", rule.name.c_str());
    for (int i = 0; i < format.value_count; ++i) {
        const rules::ValueField &f = format.values[i];
        if (rules::is_number(f.kind))
            reply_int(obj, f.key, base::decimal_int(rule.values[i].c_str()));
        else
            reply_str(obj, f.key, rule.values[i].c_str());
    }
    reply_int(obj, "enable", rule.enable);
    return obj;
}

// Every call reports the list, whatever its function: "num" counts the
// well-formed rules listed, not the stored counter.
int report_list(const rules::ListFormat &format, json_object *reply)
{
    const StoredList list = load_list(format);
    json_object *array = json_object_new_array();
    for (const rules::Rule &rule : list.rules)
        json_object_array_add(array, rule_object(format, rule));
    reply_int(reply, "num", static_cast<int>(list.rules.size()));
    reply_add(reply, "list", array);
    return kResultOk;
}

// A page that switches one firewall redirect on or off with one value of it:
// the DMZ host or the remote management port.
struct SwitchPage {
    const char *enable;          // nvram name of the switch
    const char *value;           // nvram name of the value (read through 32 bytes)
    const char *param;           // its request parameter and reply member
    bool follows_lan;            // switching on also points the redirect at the LAN address
    base::SystemAction message;  // system action (sysctld restarts the firewall)
    bool port = false;           // the value is a port number (1-65535)
};
constexpr SwitchPage kDmz = {"DMZEnable", "DMZAddress", "ip", false,
                             base::SystemAction::kDmzChange};
constexpr SwitchPage kRemoteManagement = {
    "WEBRMEnable", "WEBRMPort", "port", true, base::SystemAction::kRemoteManagementChange, true};

// Longest value the read branch shows whole.
constexpr size_t kValueMax = 31;

// `enable` is required; switching off keeps the value, an absent value keeps
// the stored one.
int switch_page(const SwitchPage &page, Request &req, json_object *reply)
{
    if (req.function() == 0) {
        reply_int(reply, "enable", nvram_number(page.enable, 8));
        reply_nvram(reply, page.param, page.value, kValueMax + 1);
        return kResultOk;
    }
    const char *enable = req.param("enable");
    const char *value = req.param(page.param);
    if (!enable || (value && !length_within(value, 0, kValueMax)) ||
        (value && page.port && !decimal_within(value, 1, 65535)))
        return kResultBadParam;
    if (base::decimal_int(enable) != 0) {
        set_value(page.enable, "1");
        if (value) set_value(page.value, value);
        // Remote management forwards to the LAN address of this moment; the LAN
        // page moves it along when the LAN address changes.
        if (page.follows_lan) set_value("WEBRMLocalip", nvram_value("lanIpAddr", 32).c_str());
    } else {
        set_value(page.enable, "0");
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(page.message);
    return kResultOk;
}

}  // namespace

StoredList load_list(const rules::ListFormat &format)
{
    StoredList list;
    list.counter = nvram_number(format.counter, rules::kCounterBuffer);
    if (list.counter < 1) return list;
    list.text = nvram_value(format.rules, rules::kRuleStringBuffer);
    list.rules = rules::parse(format, list.text);
    return list;
}

int portforward_list(Request &, json_object *reply)
{
    return report_list(rules::kPortForward, reply);
}

int dportfilter_list(Request &, json_object *reply)
{
    return report_list(rules::kDportFilter, reply);
}

int sipfilter_list(Request &, json_object *reply)
{
    return report_list(rules::kSipFilter, reply);
}

int smacfilter_list(Request &, json_object *reply)
{
    return report_list(rules::kSmacFilter, reply);
}

int urlfilter_list(Request &, json_object *reply)
{
    return report_list(rules::kUrlFilter, reply);
}

int dmz_conf(Request &req, json_object *reply)
{
    return switch_page(kDmz, req, reply);
}

int webrm_conf(Request &req, json_object *reply)
{
    return switch_page(kRemoteManagement, req, reply);
}

}  // namespace webapid
