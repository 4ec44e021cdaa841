// The staged changes of the configuration store as one request found them, so
// that a page write that fails can take back what it staged itself.
//
// Changes are staged by appending lines to one change file per package in the
// save dir (by the library and by the uci command alike), so what a request
// staged is what was appended since it began. Another process that stages in
// the same moments has its lines taken back too; one that commits in those
// moments commits the request's lines with its own, which nothing can undo.
#pragma once

#include <map>
#include <string>

namespace webapid {

class StagedChanges {
public:
    // Records every change file as it is now.
    void record();
    bool recorded() const { return recorded_; }
    // Cuts every change file that grew since record() back to what it held
    // then, under the file's lock, and forgets the record. False when some
    // file could not be taken back (its lock stayed taken, or a commit
    // rewrote it meanwhile); the others are taken back all the same.
    bool withdraw();
    // Forgets the record (the changes were committed).
    void forget();

private:
    bool recorded_ = false;
    std::map<std::string, std::string> before_;  // package -> its change file's text
};

}  // namespace webapid
