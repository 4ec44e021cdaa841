// A context: where packages are read and staged, the packages it has loaded
// and its last error. Every operation of the C API runs on one.
#pragma once
#include "change.h"
#include "parser.h"
#include "tree.h"
#include "uci.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct uci_context {
    std::string confdir = UCI_CONFDIR;
    std::string savedir = UCI_SAVEDIR;
    std::vector<std::string> delta_paths;  // read, never written
    std::list<std::unique_ptr<uci_package>> packages;
    int err = UCI_OK;
    std::string err_text = "uci: Success";
    // Names handed out in uci_ptr that must outlive the element they name
    // (a deleted section, a replaced package); bounded by distinct names.
    std::set<std::string, std::less<>> names;
};

namespace uci {

// Records the error (message "uci: <text>[ (<detail>)]") and returns code.
int fail(uci_context &ctx, int code, std::string_view detail = {});
int fail_parse(uci_context &ctx, const std::string &file, const ParseError &e);
int ok(uci_context &ctx);
// A copy of name owned by the context, for uci_ptr fields.
const char *intern(uci_context &ctx, std::string_view name);

// Adds a directory whose changes are read before the save dir's; the save
// dir or a directory already read (by any spelling) is not added again.
void add_delta_path(uci_context &ctx, const std::string &dir);
// Stages to dir from now on; it is no longer read as a delta path.
void set_savedir(uci_context &ctx, const std::string &dir);

std::string package_path(const uci_context &ctx, std::string_view name);
std::string change_path(const std::string &dir, std::string_view name);

// Reads and parses the committed package file, without staged changes; st,
// when given, receives the status of the file read.
int read_package(uci_context &ctx, std::string_view name, uci_package &pkg,
                 struct stat *st = nullptr);
// The package as loaded in this context, loading it (committed file with
// the delta paths' and the save dir's changes applied) when needed.
int load(uci_context &ctx, std::string_view name, uci_package *&pkg);
void unload(uci_context &ctx, uci_package *pkg);
// Whether pkg's tree still is its package file (status file) with the
// staged changes of a change file (status changes, changes_len bytes; a
// missing file has length 0): nothing but this context's own saves changed
// either since the load. Never for a context with delta paths.
bool origin_current(const uci_context &ctx, const uci_package &pkg, const struct stat &file,
                    const struct stat &changes, uint64_t changes_len);
// origin_current with both files' present status.
bool package_current(const uci_context &ctx, const uci_package &pkg);
uci_package *find_loaded(uci_context &ctx, std::string_view name);
// Installs a package tree in place of the loaded one of the same name.
uci_package *replace_loaded(uci_context &ctx, uci_package *old, std::unique_ptr<uci_package> fresh);

// Package names of the config dir, sorted.
int list_configs(uci_context &ctx, std::vector<std::string> &names);

}  // namespace uci
