// One staged change, as recorded in memory and in a package's change file.
// A change file holds one line per change:
//   pkg.sec.opt='v'  set option        pkg.sec='type'  set (named) section
//   -pkg.sec[.opt]   delete            +pkg.sec='type' add anonymous section
//   |pkg.sec.opt='v' add to list       ~pkg.sec.opt='v' delete from list
//   @pkg.sec[.opt]='name' rename       ^pkg.sec='N'    reorder
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct uci_package;

namespace uci {

enum class ChangeKind { Set, Delete, Add, ListAdd, ListDel, Rename, Reorder };

struct Change {
    ChangeKind kind = ChangeKind::Set;
    std::string section;
    std::string option;  // empty: the change is about the section
    std::string value;
};

// The change-file line (with trailing newline) for a change of package pkg.
std::string format_change(std::string_view pkg, const Change &c);
// Parses a change file's text; lines that are malformed or belong to another
// package are skipped.
std::vector<Change> parse_changes(std::string_view pkg, std::string_view text);
// Applies a change to the tree; false when it does not fit the tree (the
// target is missing or the value is invalid) and nothing was changed.
bool apply_change(uci_package &pkg, const Change &c);

}  // namespace uci
