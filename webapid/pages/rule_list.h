// The firewall rule lists as the pages keep them in nvram: a counter and a rule
// string. Rules are separated by ';', fields by ','; a rule is its 1-based
// position, its enabled flag, the list's value fields and a name.
//
// The format is defined by the buffers its readers use: a rule is taken out
// through 64 bytes (so cut to 63 characters), a number field through 8, an
// address, MAC or URL through 32, a name through 64; the string itself is read
// through the platform's 512-byte buffer. A rule that lacks fields, or whose
// ports are not 1-65535, is malformed and every reader skips it. The edit
// pages hold a list in a table of 20 rules.
//
// Everything here works on plain strings, so that it can be tested and fuzzed
// without a board.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace webapid::rules {

enum class FieldKind {
    kPort,    // number, 1-65535 for the rule to be well-formed
    kNumber,  // number (protocol code: 0 TCP, 1 UDP, else both)
    kIpv4,    // dotted IPv4 address (text)
    kMac,     // XX:XX:XX:XX:XX:XX (text)
    kText,    // any text without separators (URL)
};

struct ValueField {
    const char *key;  // request parameter and reply member
    FieldKind kind;
};

inline constexpr int kMaxValueFields = 4;

// One list: where it is stored and what its rules hold between the enabled
// flag and the name.
struct ListFormat {
    const char *counter;  // nvram name of the rule count (decimal)
    const char *rules;    // nvram name of the rule string
    std::array<ValueField, kMaxValueFields> values;
    int value_count;
    int range_start = -1;  // value field that starts a port range ending at the next one
};

extern const ListFormat kPortForward;  // extport, intport, intaddress, protocol
extern const ListFormat kDportFilter;  // startport, endport, protocol
extern const ListFormat kSipFilter;    // ip, protocol
extern const ListFormat kSmacFilter;   // mac
extern const ListFormat kUrlFilter;    // url

inline constexpr int kMaxRules = 20;            // rows of the edit pages' table
inline constexpr int kCounterBuffer = 8;        // the counter is read through 8 bytes
inline constexpr int kRuleStringBuffer = 1024;  // the list pages' read buffer
inline constexpr size_t kRuleStringMax = 511;   // what the platform reads back (512 bytes)
inline constexpr size_t kRuleMax = 63;          // a rule is taken out through 64 bytes

inline bool is_number(FieldKind kind)
{
    return kind == FieldKind::kPort || kind == FieldKind::kNumber;
}

// One rule as the pages hold it. Number fields are kept as the decimal text of
// their value, so formatting a parsed rule writes its numbers with "%d".
struct Rule {
    int index = 0;  // the stored position field
    int enable = 0;
    std::array<std::string, kMaxValueFields> values;
    std::string name;

    bool operator==(const Rule &) const = default;
};

// The well-formed rules of a stored rule string, in stored order; malformed
// ones are skipped. Only what a 1024-byte read buffer holds is looked at.
std::vector<Rule> parse(const ListFormat &format, const std::string &text);

// The rule in its stored form with position index ("%d,%d,...,%s").
std::string format_rule(const ListFormat &format, int index, const Rule &rule);
// The rules in order, numbered 1, 2, 3, ... and joined by ';'.
std::string format_list(const ListFormat &format, const std::vector<Rule> &rules);

// A rule from request texts: the enabled flag, the list's value fields in
// order, and the name. Numbers must be plain decimal digits (stored as their
// value), ports 1-65535, a range's start not above its end, addresses pass
// check_ipv4, MACs check_mac; no field may hold ',' or ';'. nullopt for
// anything else. The index is left 0.
std::optional<Rule> rule_from_texts(const ListFormat &format, const char *enable,
                                    const std::array<const char *, kMaxValueFields> &values,
                                    const char *name);

// True when text, once stored, reads back as exactly these rules: it fits what
// the platform reads back and no rule or field is cut or split. The check a
// list passes before it is stored, so stored lists stay parseable.
bool reads_back(const ListFormat &format, const std::string &text,
                const std::vector<Rule> &expected);

}  // namespace webapid::rules
