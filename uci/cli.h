// The uci command: each command works on one context and reports errors as
// "uci: <message>" on standard error.
#pragma once
#include "context.h"

#include <cstdio>
#include <string>
#include <vector>

namespace uci {

inline constexpr int kUsageStatus = 255;

struct Cli {
    uci_context ctx;
    bool quiet = false;
    bool extended_show = true;  // -X turns it off: show real section names
    bool no_commit = false;     // -P: commit changes nothing
    FILE *in = stdin;
    FILE *out = stdout;
    FILE *err = stderr;

    // Runs one command line (command and its arguments); the exit status.
    int run(const std::vector<std::string> &args);

    // Prints the context's error unless quiet; returns status 1.
    int error();
    int error(int code);
    int usage();
    // Why a batch line cannot run ("Unknown command", "Too many arguments"),
    // or nullptr.
    const char *batch_line_problem(const std::vector<std::string> &args) const;
};

// Command groups; each returns the exit status.
int cmd_show(Cli &cli, const std::vector<std::string> &args);
int cmd_get(Cli &cli, const std::vector<std::string> &args);
int cmd_export(Cli &cli, const std::vector<std::string> &args);
int cmd_changes(Cli &cli, const std::vector<std::string> &args);
int cmd_edit(Cli &cli, const std::vector<std::string> &args);
int cmd_add(Cli &cli, const std::vector<std::string> &args);
int cmd_reorder(Cli &cli, const std::vector<std::string> &args);
int cmd_commit(Cli &cli, const std::vector<std::string> &args);
int cmd_revert(Cli &cli, const std::vector<std::string> &args);
int cmd_import(Cli &cli, const std::vector<std::string> &args);
int cmd_batch(Cli &cli, const std::vector<std::string> &args);

// The packages a command works on: the one named, or every package.
int packages_of(Cli &cli, const std::vector<std::string> &args, std::vector<std::string> &names);

}  // namespace uci
