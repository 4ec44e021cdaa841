// Making staged changes permanent. Under the package's lock (a flock on
// ".<package>.lock" in the config dir) the committed file is read afresh,
// the change file (locked too) and this context's pending changes are
// applied, the result is written to a temporary file, synced and renamed
// over the package, and only then is the change file emptied. A crash at
// any point leaves either the old or the new package, and a save racing
// with the commit lands either in it or in the next one.
#pragma once
#include "files.h"
#include "uci.h"

#include <string>

namespace uci {

// Takes the package's lock (also held by commits); UCI_OK or UCI_ERR_IO.
int lock_package(uci_context &ctx, const std::string &name, Fd &lock);

// With overwrite the loaded tree is written as it stands. pkg is replaced by
// the committed tree.
int commit(uci_context &ctx, uci_package *&pkg, bool overwrite);
// Writes a whole package tree as the committed file (uci import).
int write_committed(uci_context &ctx, const uci_package &pkg);

}  // namespace uci
