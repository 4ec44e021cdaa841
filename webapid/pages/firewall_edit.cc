// The firewall rule edit pages: add, edit and delete a rule of one of the five
// user rule lists. Each keeps the nvram list and, except the URL filter, the
// firewall's UCI sections in step: port forwards are the redirect sections
// after the two that the DMZ host and remote management own, each filter rule
// k is the named rule section PREFIX<k-1>.
//
// One algorithm serves all five pages; a table per list gives its fields, its
// UCI options and its message to sysctld. Every check runs before the first
// write, and a list is stored only when it reads back as written, so stored
// lists always stay parseable.
#include <stdio.h>
#include <string.h>

#include <string>

#include "firewall_lists.h"
#include "handlers.h"
#include "nexcommon.h"
#include "nexplatcommon.h"
#include "page.h"

namespace webapid {
namespace {

using rules::ListFormat;
using rules::Rule;

enum class Sections {
    kRedirect,  // anonymous redirect sections, rule k at position k + 1
    kNamed,     // named rule sections PREFIX0, PREFIX1, ...
    kNone,      // the nvram list only
};

// Where a UCI option's value comes from.
enum class Source {
    kProto,    // protocol word of value field `field`
    kValue,    // value field `field`
    kRange,    // "START:END" of value fields `field` and `field2`
    kName,     // the rule's name
    kEnabled,  // the enabled flag
};

struct UciOption {
    const char *option;
    Source source;
    int field = 0;
    int field2 = 0;
};

struct EditList {
    const ListFormat *format;
    base::SystemAction message;  // system action after a change (sysctld restarts the firewall)
    Sections sections;
    const char *prefix;               // name prefix of the named sections
    const char *target, *src, *dest;  // fixed options of a new section
    UciOption options[6];             // written on creation and on edit, in this order
    int option_count;
};

const EditList kPortForwardEdit = {&rules::kPortForward,
                                   base::SystemAction::kPortForwardChange,
                                   Sections::kRedirect,
                                   nullptr,
                                   "DNAT",
                                   "wan",
                                   "lan",
                                   {{"proto", Source::kProto, 3},
                                    {"src_dport", Source::kValue, 0},
                                    {"dest_ip", Source::kValue, 2},
                                    {"dest_port", Source::kValue, 1},
                                    {"name", Source::kName},
                                    {"enabled", Source::kEnabled}},
                                   6};
const EditList kDportFilterEdit = {&rules::kDportFilter,
                                   base::SystemAction::kPortFilterChange,
                                   Sections::kNamed,
                                   "dportfilter",
                                   "REJECT",
                                   "lan",
                                   "wan",
                                   {{"proto", Source::kProto, 2},
                                    {"dest_port", Source::kRange, 0, 1},
                                    {"name", Source::kName},
                                    {"enabled", Source::kEnabled}},
                                   4};
const EditList kSipFilterEdit = {&rules::kSipFilter,
                                 base::SystemAction::kIpFilterChange,
                                 Sections::kNamed,
                                 "sipfilter",
                                 "REJECT",
                                 "lan",
                                 "wan",
                                 {{"proto", Source::kProto, 1},
                                  {"src_ip", Source::kValue, 0},
                                  {"name", Source::kName},
                                  {"enabled", Source::kEnabled}},
                                 4};
const EditList kSmacFilterEdit = {
    &rules::kSmacFilter,
    base::SystemAction::kMacFilterChange,
    Sections::kNamed,
    "smacfilter",
    "REJECT",
    "lan",
    "wan",
    {{"src_mac", Source::kValue, 0}, {"name", Source::kName}, {"enabled", Source::kEnabled}},
    3};
const EditList kUrlFilterEdit = {&rules::kUrlFilter,
                                 base::SystemAction::kUrlFilterChange,
                                 Sections::kNone,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 {},
                                 0};

// The redirect section of the first port forward: sections 0 and 1 are the
// DMZ host and remote management.
constexpr int kFirstForwardRedirect = 2;

const char *protocol_word(const std::string &code)
{
    const int value = base::decimal_int(code.c_str());
    return value == 0 ? "tcp" : value == 1 ? "udp" : "tcp udp";
}

std::string option_value(const UciOption &o, const Rule &rule)
{
    switch (o.source) {
        case Source::kProto:
            return protocol_word(rule.values[o.field]);
        case Source::kValue:
            return rule.values[o.field];
        case Source::kRange:
            return rule.values[o.field] + ':' + rule.values[o.field2];
        case Source::kName:
            return rule.name;
        case Source::kEnabled:
            return std::to_string(rule.enable);
    }
    return "";
}

// The UCI name of the section of rule number (0-based position) pos.
std::string section_path(const EditList &list, int pos)
{
    char path[64];
    if (list.sections == Sections::kRedirect)
        snprintf(path, sizeof path, "firewall.@redirect[%d]", pos + kFirstForwardRedirect);
    else
        snprintf(path, sizeof path, "firewall.%s%d", list.prefix, pos);
    return path;
}

void write_options(const EditList &list, const std::string &section, const Rule &rule)
{
    for (int i = 0; i < list.option_count; ++i) {
        const UciOption &o = list.options[i];
        run_uci_set((section + '.' + o.option).c_str(), option_value(o, rule).c_str());
    }
}

// Creates the section of the rule at position pos (the last one for redirects).
void create_section(const EditList &list, int pos, const Rule &rule)
{
    if (list.sections == Sections::kNone) return;
    const std::string section = section_path(list, pos);
    if (list.sections == Sections::kRedirect)
        run_uci_add("firewall", "redirect");
    else
        run_uci_set(section.c_str(), "rule");
    run_uci_set((section + ".target").c_str(), list.target);
    run_uci_set((section + ".src").c_str(), list.src);
    run_uci_set((section + ".dest").c_str(), list.dest);
    write_options(list, section, rule);
}

void store_list(const EditList &list, int count, const std::string &text)
{
    set_value(list.format->counter, std::to_string(count).c_str());
    set_value(list.format->rules, text.c_str());
}

// The rule that the request describes; nullopt when a parameter is missing or
// is not what the list keeps.
std::optional<Rule> requested_rule(const EditList &list, const Request &req)
{
    std::array<const char *, rules::kMaxValueFields> values{};
    for (int i = 0; i < list.format->value_count; ++i)
        values[i] = req.param(list.format->values[i].key);
    return rules::rule_from_texts(*list.format, req.param("enable"), values, req.param("name"));
}

// Position (0-based) of the rule that the request's `index` names, or -1.
int requested_position(const Request &req, size_t count)
{
    const char *index = req.param("index");
    if (!index) return -1;
    const int n = base::decimal_int(index);
    return n >= 1 && static_cast<size_t>(n) <= count ? n - 1 : -1;
}

int add_rule(const EditList &list, const StoredList &stored, const Request &req)
{
    std::optional<Rule> rule = requested_rule(list, req);
    const int count = static_cast<int>(stored.rules.size());
    if (!rule || count >= rules::kMaxRules) return kResultBadParam;
    rule->index = count + 1;
    const std::string entry = rules::format_rule(*list.format, count + 1, *rule);
    // A stored text beside the rules (a malformed rule) is kept as it was.
    const std::string text = count == 0 ? entry : stored.text + ';' + entry;
    std::vector<Rule> expected = stored.rules;
    expected.push_back(*rule);
    if (!rules::reads_back(*list.format, text, expected)) return kResultBadParam;

    store_list(list, count + 1, text);
    create_section(list, count, *rule);
    return kResultOk;
}

// Rebuilt lists are numbered 1, 2, 3, ...
std::vector<Rule> renumbered(std::vector<Rule> rules)
{
    for (size_t i = 0; i < rules.size(); ++i)
        rules[i].index = static_cast<int>(i) + 1;
    return rules;
}

int edit_rule(const EditList &list, const StoredList &stored, const Request &req)
{
    const int pos = requested_position(req, stored.rules.size());
    std::optional<Rule> rule = requested_rule(list, req);
    if (pos < 0 || !rule) return kResultBadParam;
    std::vector<Rule> rules = stored.rules;
    rules[pos] = *rule;
    rules = renumbered(std::move(rules));
    const std::string text = rules::format_list(*list.format, rules);
    if (!rules::reads_back(*list.format, text, rules)) return kResultBadParam;

    if (list.sections != Sections::kNone) write_options(list, section_path(list, pos), rules[pos]);
    set_value(list.format->rules, text.c_str());
    return kResultOk;
}

int delete_rule(const EditList &list, const StoredList &stored, const Request &req)
{
    const int pos = requested_position(req, stored.rules.size());
    if (pos < 0) return kResultBadParam;
    std::vector<Rule> kept = stored.rules;
    kept.erase(kept.begin() + pos);
    kept = renumbered(std::move(kept));
    const std::string text = rules::format_list(*list.format, kept);
    if (!rules::reads_back(*list.format, text, kept)) return kResultBadParam;

    if (list.sections == Sections::kRedirect) {
        run_uci_delete(section_path(list, pos).c_str());
    } else if (list.sections == Sections::kNamed) {
        // Sections are numbered by position: every section from the deleted one
        // on would be off by one, so all are dropped and the kept rules created
        // again in order.
        int j = 0;
        for (int q = 0; q < static_cast<int>(stored.rules.size()); ++q) {
            run_uci_delete(section_path(list, q).c_str());
            if (q == pos) continue;
            create_section(list, j, kept[j]);
            ++j;
        }
    }
    store_list(list, static_cast<int>(kept.size()), text);
    return kResultOk;
}

int edit_list(const EditList &list, Request &req, json_object *reply)
{
    if (req.function() == 0) return kResultBadParam;
    const char *act = req.param("act");
    if (!act) return kResultRefused;
    const StoredList stored = load_list(*list.format);
    // A counter that disagrees with the rules found means the list was changed
    // behind the pages' back: nothing is touched until the two agree again.
    if (stored.counter != static_cast<int>(stored.rules.size())) return kResultRefused;
    if (stored.rules.size() > static_cast<size_t>(rules::kMaxRules)) return kResultBadParam;

    int result;
    if (strncmp(act, "add", 3) == 0)
        result = add_rule(list, stored, req);
    else if (strncmp(act, "edit", 4) == 0)
        result = edit_rule(list, stored, req);
    else if (strncmp(act, "del", 3) == 0)
        result = delete_rule(list, stored, req);
    else
        result = kResultBadParam;
    if (result != kResultOk) return result;

    if (int r = commit_config()) return r;
    reply_int(reply, "reboot", 1);
    send_action(list.message);
    return kResultOk;
}

}  // namespace

int portforward_conf(Request &req, json_object *reply)
{
    return edit_list(kPortForwardEdit, req, reply);
}

int dportfilter_conf(Request &req, json_object *reply)
{
    return edit_list(kDportFilterEdit, req, reply);
}

int sipfilter_conf(Request &req, json_object *reply)
{
    return edit_list(kSipFilterEdit, req, reply);
}

int smacfilter_conf(Request &req, json_object *reply)
{
    return edit_list(kSmacFilterEdit, req, reply);
}

int urlfilter_conf(Request &req, json_object *reply)
{
    return edit_list(kUrlFilterEdit, req, reply);
}

}  // namespace webapid
