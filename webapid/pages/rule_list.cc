/*
 * Reads and writes the firewall rule lists in their stored text form. parse splits a stored string
 * into rules and keeps those parse_rule finds well-formed, reading each field through the same
 * buffer sizes as the format's readers, so over-long fields come back cut. rule_from_texts checks
 * request texts field by field through checked_value and digits, and format_rule and format_list
 * write rules back with fresh positions. reads_back joins the two directions: a formatted list
 * passes only if parse returns exactly the rules it was made from.
 */
#include "rule_list.h"

#include <stdlib.h>
#include <string.h>

#include "input_check.h"
#include "nexcommon.h"

namespace webapid::rules {

// No range_start is given, so a forward's external and internal ports may come in any order.
const ListFormat kPortForward = {"PortForwardNum",
                                 "PortForwardRules",
                                 {{{"extport", FieldKind::kPort},
                                   {"intport", FieldKind::kPort},
                                   {"intaddress", FieldKind::kIpv4},
                                   {"protocol", FieldKind::kNumber}}},
                                 4};
// The trailing 0 makes startport and endport a range, which rule_from_texts keeps ordered.
const ListFormat kDportFilter = {"DportFilterNum",
                                 "DportFilterRules",
                                 {{{"startport", FieldKind::kPort},
                                   {"endport", FieldKind::kPort},
                                   {"protocol", FieldKind::kNumber}}},
                                 3,
                                 0};
const ListFormat kSipFilter = {"SipFilterNum",
                               "SipFilterRules",
                               {{{"ip", FieldKind::kIpv4}, {"protocol", FieldKind::kNumber}}},
                               2};
const ListFormat kSmacFilter = {
    "SmacFilterNum", "SmacFilterRules", {{{"mac", FieldKind::kMac}}}, 1};
const ListFormat kUrlFilter = {"UrlFilterNum", "UrlFilterRules", {{{"url", FieldKind::kText}}}, 1};

namespace {

// Read buffers of the fields (the text kept is one less).
constexpr int kRuleBuffer = kRuleMax + 1;
constexpr int kNumberBuffer = 8;
constexpr int kAddressBuffer = 32;
constexpr int kNameBuffer = 64;

int field_buffer(FieldKind kind)
{
    // Ports and protocols are read through 8 bytes; IPv4, MAC and URL texts through 32.
    return is_number(kind) ? kNumberBuffer : kAddressBuffer;
}

// Field n of rule through a buffer of size bytes; false when the rule has no
// field n.
bool field(const char *rule, int n, int size, std::string *out)
{
    char buf[kNameBuffer];  // the largest field buffer
    // Every caller passes a size of at most kNameBuffer, so the read stays inside buf.
    if (getNthValueSafeComlib(n, rule, ',', buf, size) != 0) return false;
    out->assign(buf);
    return true;
}

// The value of a number field as readers take it (atoi of at most 7 characters).
int number_value(const std::string &text)
{
    return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

// The rule in buf, or nullopt when it is malformed.
std::optional<Rule> parse_rule(const ListFormat &format, const char *buf)
{
    Rule rule;
    std::string text;
    if (!field(buf, 0, kNumberBuffer, &text)) return std::nullopt;
    rule.index = number_value(text);
    if (!field(buf, 1, kNumberBuffer, &text)) return std::nullopt;
    rule.enable = number_value(text);
    for (int i = 0; i < format.value_count; ++i) {
        const FieldKind kind = format.values[i].kind;
        if (!field(buf, 2 + i, field_buffer(kind), &text)) return std::nullopt;
        if (is_number(kind)) {
            const int value = number_value(text);
            // Only kPort fields are bounded; a kNumber field such as the protocol keeps whatever
            // value strtol gives.
            if (kind == FieldKind::kPort && (value < 1 || value > 65535)) return std::nullopt;
            // Rewritten as the value's decimal text, so a parsed rule compares equal to one built
            // by rule_from_texts: "0443" becomes "443", "x" becomes "0".
            text = std::to_string(value);
        }
        rule.values[i] = text;
    }
    // The name is the last field read; a rule without one is malformed, and any fields after it
    // are ignored.
    if (!field(buf, 2 + format.value_count, kNameBuffer, &rule.name)) return std::nullopt;
    return rule;
}

// A plain decimal number of at most 9 digits.
bool digits(const char *text, int *value)
{
    const size_t len = strlen(text);
    // Nine digits are at most 999999999, below INT_MAX, so v cannot overflow; signs, blanks and
    // the empty text are refused.
    if (len == 0 || len > 9) return false;
    int v = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
    }
    *value = v;
    return true;
}

bool has_separator(const char *text)
{
    return strpbrk(text, ",;") != nullptr;
}

bool checked_value(FieldKind kind, const char *text, std::string *out)
{
    int value = 0;
    switch (kind) {
        case FieldKind::kPort:
            if (!digits(text, &value) || value < 1 || value > 65535) return false;
            break;
        case FieldKind::kNumber:
            if (!digits(text, &value)) return false;
            break;
        case FieldKind::kIpv4:
            if (check_ipv4(text) != 0) return false;
            break;
        case FieldKind::kMac:
            if (check_mac(text) != 0) return false;
            break;
        case FieldKind::kText:
            if (has_separator(text)) return false;
            break;
    }
    *out = is_number(kind) ? std::to_string(value) : text;
    return true;
}

}  // namespace

std::vector<Rule> parse(const ListFormat &format, const std::string &text)
{
    // The list pages read the string through a 1024-byte buffer.
    const std::string list = text.substr(0, kRuleStringBuffer - 1);
    std::vector<Rule> rules;
    char buf[kRuleBuffer];
    // Each rule is taken out through 64 bytes, so a longer one is cut to 63 characters and may
    // lose its name; the loop ends when the n-th piece cannot be taken out, while a piece that is
    // only malformed is skipped.
    for (int n = 0; getNthValueSafeComlib(n, list.c_str(), ';', buf, sizeof buf) == 0; ++n)
        if (std::optional<Rule> rule = parse_rule(format, buf)) rules.push_back(std::move(*rule));
    return rules;
}

std::string format_rule(const ListFormat &format, int index, const Rule &rule)
{
    // The position written is the index argument, not rule.index.
    std::string out = std::to_string(index) + ',' + std::to_string(rule.enable);
    for (int i = 0; i < format.value_count; ++i)
        out += ',' + rule.values[i];
    return out + ',' + rule.name;
}

std::string format_list(const ListFormat &format, const std::vector<Rule> &rules)
{
    std::string out;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (i) out += ';';
        // Positions restart at 1, so stored indexes such as 5 and 3 become 1 and 2.
        out += format_rule(format, static_cast<int>(i) + 1, rules[i]);
    }
    return out;
}

std::optional<Rule> rule_from_texts(const ListFormat &format, const char *enable,
                                    const std::array<const char *, kMaxValueFields> &values,
                                    const char *name)
{
    Rule rule;
    // The enabled flag must be plain digits: "on" or a null text is refused.
    if (!enable || !digits(enable, &rule.enable)) return std::nullopt;
    for (int i = 0; i < format.value_count; ++i)
        if (!values[i] || !checked_value(format.values[i].kind, values[i], &rule.values[i]))
            return std::nullopt;
    // A reversed range would store a rule that never matches.
    if (const int r = format.range_start;
        r >= 0 && number_value(rule.values[r]) > number_value(rule.values[r + 1]))
        return std::nullopt;
    // An empty name is allowed; its length is not checked here, only by reads_back once the rule
    // is formatted.
    if (!name || has_separator(name)) return std::nullopt;
    rule.name = name;
    return rule;
}

bool reads_back(const ListFormat &format, const std::string &text,
                const std::vector<Rule> &expected)
{
    // Rule comparison includes index, so expected must carry positions 1, 2, ... as format_list
    // writes them; a 32-character URL, read back as 31, fails the comparison.
    return text.size() <= kRuleStringMax && parse(format, text) == expected;
}

}  // namespace webapid::rules
