// Making staged changes permanent. Under the package's lock (a flock on
// ".<package>.lock" in the config dir) the committed file is read afresh,
// the change file (locked too) and this context's pending changes are
// applied, the result is written to a temporary file, synced and renamed
// over the package, and only then is the change file emptied. A crash at
// any point leaves either the old or the new package, and a save racing
// with the commit lands either in it or in the next one.
#ifndef UCI_COMMIT_H
#define UCI_COMMIT_H

#include "uci.h"

namespace uci {

// With overwrite the loaded tree is written as it stands. pkg is replaced by
// the committed tree.
int commit(uci_context &ctx, uci_package *&pkg, bool overwrite);
// Writes a whole package tree as the committed file (uci import).
int write_committed(uci_context &ctx, const uci_package &pkg);

} // namespace uci

#endif
