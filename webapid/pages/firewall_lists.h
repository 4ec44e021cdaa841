// What the firewall list pages and the rule edit pages share: a rule list as
// it is stored (counter and rule string, format in rule_list.h).
#pragma once

#include <string>
#include <vector>

#include "rule_list.h"

namespace webapid {

struct StoredList {
    int counter = 0;                 // decimal value of the counter
    std::string text;                // the rule string as read; "" when the counter is below 1
    std::vector<rules::Rule> rules;  // its well-formed rules, in order
};

// The stored list; the rule string is read only when the counter is 1 or more.
StoredList load_list(const rules::ListFormat &format);

}  // namespace webapid
