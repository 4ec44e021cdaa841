// The firewall list pages: the five user rule lists as the pages show them,
// the DMZ host and remote web management.
#include "firewall_lists.h"

#include "handlers.h"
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
            reply_int(obj, f.key, decimal(rule.values[i].c_str()));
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

// Longest values the read branches show whole (32-byte buffers).
constexpr size_t kAddressMax = 31;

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

int portforward_list(LoginTable &, Request &, json_object *reply)
{
    return report_list(rules::kPortForward, reply);
}

int dportfilter_list(LoginTable &, Request &, json_object *reply)
{
    return report_list(rules::kDportFilter, reply);
}

int sipfilter_list(LoginTable &, Request &, json_object *reply)
{
    return report_list(rules::kSipFilter, reply);
}

int smacfilter_list(LoginTable &, Request &, json_object *reply)
{
    return report_list(rules::kSmacFilter, reply);
}

int urlfilter_list(LoginTable &, Request &, json_object *reply)
{
    return report_list(rules::kUrlFilter, reply);
}

int dmz_conf(LoginTable &, Request &req, json_object *reply)
{
    if (req.function() == 0) {
        reply_int(reply, "enable", nvram_number("DMZEnable", 8));
        reply_nvram(reply, "ip", "DMZAddress", 32);
        return kResultOk;
    }
    const char *enable = req.param("enable");
    const char *ip = req.param("ip");
    if (!enable || (ip && !length_within(ip, 0, kAddressMax))) return kResultBadParam;
    if (decimal(enable) != 0) {
        nvram_set_Platformlib("DMZEnable", "1");
        if (ip) nvram_set_Platformlib("DMZAddress", ip);  // absent: the stored host stays
    } else {
        nvram_set_Platformlib("DMZEnable", "0");
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(804);  // sysctld restarts the firewall
    return kResultOk;
}

int webrm_conf(LoginTable &, Request &req, json_object *reply)
{
    if (req.function() == 0) {
        reply_int(reply, "enable", nvram_number("WEBRMEnable", 8));
        reply_nvram(reply, "port", "WEBRMPort", 32);
        return kResultOk;
    }
    const char *enable = req.param("enable");
    const char *port = req.param("port");
    if (!enable || (port && !length_within(port, 0, kAddressMax))) return kResultBadParam;
    if (decimal(enable) != 0) {
        // Remote management forwards to the LAN address of this moment; the LAN
        // page moves it along when the LAN address changes.
        const std::string lan = nvram_value("lanIpAddr", 32);
        nvram_set_Platformlib("WEBRMEnable", "1");
        if (port) nvram_set_Platformlib("WEBRMPort", port);
        nvram_set_Platformlib("WEBRMLocalip", lan.c_str());
    } else {
        nvram_set_Platformlib("WEBRMEnable", "0");
    }
    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(805);  // sysctld restarts the firewall
    return kResultOk;
}

}  // namespace webapid
