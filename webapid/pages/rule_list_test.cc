/*
 * Tests the rule-list text format with gtest: parsing of stored strings, renumbering on format,
 * the per-field checks on request texts, and reads_back's refusal of lists that would not survive
 * storage. Parsed rules are compared as rows of field texts through fields and parsed, so a
 * mismatch prints every field.
 */
#include "rule_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webapid::rules {
namespace {

// A rule written out as its fields, for comparing parsed lists.
std::vector<std::string> fields(const ListFormat &f, const Rule &r)
{
    // Index and enabled flag become decimal text so a row compares as plain strings alongside the
    // values and the name.
    std::vector<std::string> out = {std::to_string(r.index), std::to_string(r.enable)};
    for (int i = 0; i < f.value_count; ++i)
        out.push_back(r.values[i]);
    out.push_back(r.name);
    return out;
}

std::vector<std::vector<std::string>> parsed(const ListFormat &f, const std::string &text)
{
    std::vector<std::vector<std::string>> out;
    for (const Rule &r : parse(f, text))
        out.push_back(fields(f, r));
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

// One parse case: a label printed on failure, the list format, the stored text and the expected
// rows.
struct ParseCase {
    const char *what;
    const ListFormat *format;
    std::string text;
    Rows rules;
};

TEST(RuleList, ParseKeepsWellFormedRulesInOrder)
{
    // A 53-character name makes the rule exactly 63 long, the most a 64-byte read keeps.
    const std::string name63(63 - 10, 'n');  // "1,1,u.com," is 10 characters
    // Worked cases: "01", "+80" and "0443" read as 1, 80 and 443 and protocol "x" as 0; protocol
    // 12345678 keeps 7 digits and a 40-character URL 31; with XYZ appended the first rule is cut
    // back to 63 characters and the next rule is still read; a 70-character URL is cut so the rule
    // has no name and is dropped; " " is a piece with no enabled field.
    const ParseCase cases[] = {
        {"two forwards",
         &kPortForward,
         "1,1,8080,80,192.168.1.10,0,web;2,0,21,21,10.0.0.9,2,ftp",
         {{"1", "1", "8080", "80", "192.168.1.10", "0", "web"},
          {"2", "0", "21", "21", "10.0.0.9", "2", "ftp"}}},
        {"stored index kept, numbers as read",
         &kPortForward,
         "7,01,+80,0443,1.2.3.4,x,a",
         {{"7", "1", "80", "443", "1.2.3.4", "0", "a"}}},
        {"missing field skipped",
         &kPortForward,
         "1,1,80,80,1.2.3.4,0;2,1,81,81,1.2.3.4,0,b",
         {{"2", "1", "81", "81", "1.2.3.4", "0", "b"}}},
        {"ports outside 1-65535",
         &kPortForward,
         "1,1,0,80,1.1.1.1,0,a;2,1,80,65536,1.1.1.1,0,b;3,1,x,80,1.1.1.1,0,c;"
         "4,1,65535,1,1.1.1.1,0,d",
         {{"4", "1", "65535", "1", "1.1.1.1", "0", "d"}}},
        {"start port 0",
         &kDportFilter,
         "1,1,0,100,0,a;2,1,1,100,0,b",
         {{"2", "1", "1", "100", "0", "b"}}},
        {"extra fields ignored",
         &kSipFilter,
         "1,1,10.0.0.1,1,n,extra",
         {{"1", "1", "10.0.0.1", "1", "n"}}},
        {"comma cuts a name",
         &kSmacFilter,
         "1,1,00:11:22:33:44:55,my,mac",
         {{"1", "1", "00:11:22:33:44:55", "my"}}},
        {"empty fields and empty rules", &kUrlFilter, ";1,0,,;;", {{"1", "0", "", ""}}},
        {"numbers read through 8 bytes",
         &kSipFilter,
         "1,1,1.2.3.4,12345678,n",
         {{"1", "1", "1.2.3.4", "1234567", "n"}}},
        {"texts read through 32 bytes",
         &kUrlFilter,
         "1,1," + std::string(40, 'u') + ",n",
         {{"1", "1", std::string(31, 'u'), "n"}}},
        {"63-character rule whole",
         &kUrlFilter,
         "1,1,u.com," + name63,
         {{"1", "1", "u.com", name63}}},
        {"longer rule cut to 63",
         &kUrlFilter,
         "1,1,u.com," + name63 + "XYZ;2,1,v,w",
         {{"1", "1", "u.com", name63}, {"2", "1", "v", "w"}}},
        {"cut before the name", &kUrlFilter, "1,1," + std::string(70, 'u') + ",name", {}},
        {"nothing stored", &kPortForward, " ", {}},
        {"empty", &kPortForward, "", {}},
    };
    // The label names the failing case, since EXPECT_EQ goes on past it.
    for (const ParseCase &c : cases)
        EXPECT_EQ(parsed(*c.format, c.text), c.rules) << c.what;
}

TEST(RuleList, ParseLooksOnlyAtWhatTheReadBufferHolds)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "1,1,uu,n;";  // 9 characters: 113 in 1023, then "1,1,uu" lacks its name
    // Without the 1023-character cut all 200 rules would be read.
    EXPECT_EQ(parse(kUrlFilter, text).size(), 113u);
}

TEST(RuleList, FormatRenumbersFromOne)
{
    std::vector<Rule> rules = parse(kPortForward, "5,1,80,8080,1.2.3.4,2,a;3,0,22,22,1.2.3.5,0,b");
    // The position is the argument 9, not the stored 5.
    EXPECT_EQ(format_rule(kPortForward, 9, rules[0]), "9,1,80,8080,1.2.3.4,2,a");
    // Stored positions 5 and 3 are dropped and the rules renumbered 1 and 2; an empty list formats
    // as an empty string.
    EXPECT_EQ(format_list(kPortForward, rules), "1,1,80,8080,1.2.3.4,2,a;2,0,22,22,1.2.3.5,0,b");
    EXPECT_EQ(format_list(kPortForward, {}), "");
}

// One request: the enabled flag, up to four value texts, the name, and whether rule_from_texts
// must accept it.
struct TextsCase {
    const char *enable;
    std::array<const char *, kMaxValueFields> values;
    const char *name;
    bool ok;
};

TEST(RuleList, RequestTextsAreCheckedPerField)
{
    // The rows after the first two each break one rule: port 0, 65536, trailing letters, a sign or
    // an empty text; a short address; a negative or word protocol; "on" as the flag; a comma or a
    // whole second rule in the name; and null texts.
    const TextsCase forwards[] = {
        {"1", {"8080", "80", "192.168.1.10", "2"}, "web", true},
        {"0", {"1", "65535", "10.20.30.", "0"}, "", true},
        {"1", {"0", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"65536", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"80a", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"+80", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"80", "80", "1.2.3", "0"}, "a", false},
        {"1", {"80", "80", "1.2.3.4", "-1"}, "a", false},
        {"1", {"80", "80", "1.2.3.4", "tcp"}, "a", false},
        {"on", {"80", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"80", "80", "1.2.3.4", "0"}, "a,b", false},
        {"1", {"80", "80", "1.2.3.4", "0"}, "a;2,1,81,81,1.2.3.4,0,b", false},
        {nullptr, {"80", "80", "1.2.3.4", "0"}, "a", false},
        {"1", {"80", nullptr, "1.2.3.4", "0"}, "a", false},
        {"1", {"80", "80", "1.2.3.4", "0"}, nullptr, false},
    };
    // Rows have no label, so the first value and the name identify a failure, with "-" for null.
    for (const TextsCase &c : forwards)
        EXPECT_EQ(rule_from_texts(kPortForward, c.enable, c.values, c.name).has_value(), c.ok)
            << (c.values[0] ? c.values[0] : "-") << " " << (c.name ? c.name : "-");

    // A port-filter range is ordered; a port forward's two ports are not a range.
    EXPECT_TRUE(rule_from_texts(kDportFilter, "1", {"1000", "2000", "0"}, "r"));
    EXPECT_TRUE(rule_from_texts(kDportFilter, "1", {"2000", "2000", "0"}, "r"));
    EXPECT_FALSE(rule_from_texts(kDportFilter, "1", {"2000", "1000", "0"}, "r"));
    // The bounds are compared by value: "0001" is 1, below 65535.
    EXPECT_FALSE(rule_from_texts(kDportFilter, "1", {"65535", "0001", "0"}, "r"));
    // The same reversed pair passes for a port forward, whose range_start is -1.
    EXPECT_TRUE(rule_from_texts(kPortForward, "1", {"2000", "1000", "1.2.3.4", "0"}, "f"));

    EXPECT_TRUE(rule_from_texts(kSmacFilter, "1", {"00:1a:2B:3c:4D:5e"}, "m"));
    EXPECT_FALSE(rule_from_texts(kSmacFilter, "1", {"00-1a-2b-3c-4d-5e"}, "m"));
    EXPECT_TRUE(rule_from_texts(kUrlFilter, "1", {"example.com/x?a=1"}, "u"));
    // A ';' or ',' in a URL would split the stored rule, so both are refused.
    EXPECT_FALSE(rule_from_texts(kUrlFilter, "1", {"a.com;b.com"}, "u"));
    EXPECT_FALSE(rule_from_texts(kUrlFilter, "1", {"a.com,b.com"}, "u"));
}

TEST(RuleList, NumbersAreStoredAsTheirValue)
{
    std::optional<Rule> r = rule_from_texts(kDportFilter, "0001", {"0080", "00443", "2"}, "n");
    ASSERT_TRUE(r);
    // "0001", "0080" and "00443" are written as 1, 80 and 443.
    EXPECT_EQ(format_rule(kDportFilter, 1, *r), "1,1,80,443,2,n");
}

TEST(RuleList, ReadsBackOnlyWhatStaysWhole)
{
    auto rule = [](const char *url, const std::string &name) {
        return *rule_from_texts(kUrlFilter, "1", {url}, name.c_str());
    };
    // Numbers the rules 1, 2, ... as format_list will, so reads_back's comparison can match.
    auto check = [&](std::vector<Rule> rules) {
        for (size_t i = 0; i < rules.size(); ++i)
            rules[i].index = static_cast<int>(i) + 1;
        return reads_back(kUrlFilter, format_list(kUrlFilter, rules), rules);
    };
    EXPECT_TRUE(check({rule("u.com", std::string(53, 'n'))}));   // 63 characters
    EXPECT_FALSE(check({rule("u.com", std::string(54, 'n'))}));  // 64: the name would be cut
    EXPECT_TRUE(check({rule(std::string(31, 'u').c_str(), "n")}));
    EXPECT_FALSE(check({rule(std::string(32, 'u').c_str(), "n")}));  // URL cut to 31
    // Eight digits pass digits, which allows nine, but the protocol is read back through 8 bytes
    // as 1234567, so the list does not read back.
    Rule big_protocol = *rule_from_texts(kSipFilter, "1", {"1.2.3.4", "12345678"}, "n");
    big_protocol.index = 1;
    EXPECT_FALSE(reads_back(kSipFilter, format_rule(kSipFilter, 1, big_protocol), {big_protocol}));

    // 20 rules of 25 or 26 characters make 530 with separators, over what the
    // platform reads back (511); 19 make 503.
    std::vector<Rule> many(20, rule("u.com", std::string(15, 'n')));
    EXPECT_FALSE(check(many));
    many.pop_back();
    EXPECT_TRUE(check(many));
}

}  // namespace
}  // namespace webapid::rules
