// Making staged changes permanent, so that a commit killed at any moment
// leaves either the old package with its changes still staged or the new
// package with nothing staged, for every reader and for the next commit.
//
// Under the package's lock (a flock on ".<package>.lock" in the config dir)
// and the change file's exclusive lock, a commit
//  1. finishes what a killed commit left behind (see below);
//  2. reads the committed file afresh and applies the change file and this
//     context's pending changes;
//  3. writes the result to ".<file>.new" beside the package file (the file a
//     symbolic link leads to), with the package file's mode and owner, and
//     syncs it;
//  4. marks the change file as being committed by giving it a second name,
//     ".<package>.commit" in the save dir (its link count becomes 2);
//  5. renames ".<file>.new" over the package file: the commit point;
//  6. empties the change file and removes the mark.
// A change file with the mark holds changes that are already in the package
// exactly when ".<file>.new" is gone, since the new file exists from before
// the mark until the rename. Readers, holding the change file's shared lock,
// skip such changes; the next writer under the package lock (commit, import,
// add, revert, or a save that finds the mark) empties them, removes the mark
// and then any ".<file>.new" left behind. File formats stay as they are.
#pragma once
#include "files.h"
#include "uci.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace uci {

// Takes the package's lock (also held by commits) and finishes what a killed
// commit left behind; UCI_OK or UCI_ERR_IO.
int lock_package(uci_context &ctx, const std::string &name, Fd &lock);

// For the save dir's change file of a package, read under its lock with
// status st: true when a commit marked it and put its changes in the package.
bool changes_committed(const uci_context &ctx, std::string_view name, const struct stat &st);

// With overwrite the loaded tree is written as it stands. pkg is replaced by
// the committed tree.
int commit(uci_context &ctx, uci_package *&pkg, bool overwrite);
// Writes a whole package tree as the committed file (uci import).
int write_committed(uci_context &ctx, const uci_package &pkg);

}  // namespace uci
