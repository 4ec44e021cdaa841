// The save directory: one change file per package, shared with every other
// process (library users and the uci command). Writers append whole lines
// under an exclusive flock, so concurrent saves never lose a change.
#pragma once
#include "change.h"
#include "files.h"
#include "uci.h"

#include <string>
#include <string_view>
#include <vector>

namespace uci {

// The save dir's changes of a package, read under a shared lock that lock
// keeps: no commit runs while it is held, so a package file read meanwhile
// matches them. Changes a killed commit already put in the package read as
// none (see commit.h).
// st, when given, receives the change file's status (zero when there is none).
int read_saved(const uci_context &ctx, std::string_view name, Fd &lock, std::string &text,
               struct stat *st = nullptr);

// Appends the package's pending changes to its change file.
int save(uci_context &ctx, uci_package &pkg);
// The changes staged for a package in the delta paths and the save dir.
int staged_changes(uci_context &ctx, std::string_view name, std::vector<Change> &out);
// Drops the staged and pending changes of a package, a section or an
// option (ptr.section / ptr.option may be null), and reloads the package.
int revert(uci_context &ctx, uci_ptr &ptr);

}  // namespace uci
