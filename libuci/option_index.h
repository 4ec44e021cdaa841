// Finds the options of a package being read by section and name. Every
// option read is first looked up (a repeated option replaces the earlier
// one); searching a section's list each time makes reading a section of a
// hundred options take thousands of comparisons. Small sections are still
// searched (cheaper than hashing); a section that grows past kLinear
// options is indexed in a hash table from then on.
#pragma once
#include "tree.h"

#include <string_view>
#include <vector>

namespace uci {

class OptionIndex {
public:
    uci_option *find(uci_section &sec, std::string_view name) const;
    // Records an option just added to its section (options never leave
    // their section while the index is used).
    void added(uci_option &opt);
    // Records the options a section already holds.
    void add_section(uci_section &sec);

private:
    static constexpr size_t kLinear = 16;

    static size_t hash(const uci_section &sec, std::string_view name);
    void insert(uci_option &opt);
    void rehash(size_t slots);

    std::vector<uci_option *> slots_;  // open addressing; size a power of two
    size_t used_ = 0;
};

}  // namespace uci
