/*
 * Dispatches uci command words through kCommands, which gives each word its argument bounds and
 * handler, with several editing words sharing cmd_edit. run checks the count, calls the handler
 * and turns bad_alloc into a memory error, falling back to the usage text for anything unmatched.
 * batch_line_problem checks a batch line against the same table but returns a message instead of
 * printing usage, and packages_of finds the packages a command acts on.
 */
#include "cli.h"

#include <cstring>
#include <string_view>

namespace uci {
namespace {

const char kUsage[] =
    "Usage: uci [<options>] <command> [<arguments>]\n"
    "\n"
    "Commands:\n"
    "\tbatch\n"
    "\texport     [<config>]\n"
    "\timport     [<config>]\n"
    "\tchanges    [<config>]\n"
    "\tcommit     [<config>]\n"
    "\tadd        <config> <section-type>\n"
    "\tadd_list   <config>.<section>.<option>=<string>\n"
    "\tdel_list   <config>.<section>.<option>=<string>\n"
    "\tshow       [<config>[.<section>[.<option>]]]\n"
    "\tget        <config>.<section>[.<option>]\n"
    "\tset        <config>.<section>[.<option>]=<value>\n"
    "\tdelete     <config>.<section>[.<option>]\n"
    "\trename     <config>.<section>[.<option>]=<name>\n"
    "\trevert     <config>[.<section>[.<option>]]\n"
    "\treorder    <config>.<section>=<position>\n"
    "\n"
    "Options:\n"
    "\t-c <path>  set the search path for config files (default: " UCI_CONFDIR
    ")\n"
    "\t-p <path>  add a search path for config change files\n"
    "\t-P <path>  set the directory of config change files (default: " UCI_SAVEDIR
    ")\n"
    "\t-q         quiet mode (don't print error messages)\n"
    "\t-X         do not use extended syntax on 'show'\n";

struct Command {
    const char *name;
    // The command word is not counted: "add network interface" has two arguments.
    size_t min_args, max_args;  // arguments after the command word
    int (*fn)(Cli &, const std::vector<std::string> &);
};

const Command kCommands[] = {
    {"batch", 0, 0, cmd_batch},     {"export", 0, 1, cmd_export}, {"import", 0, 1, cmd_import},
    {"changes", 0, 1, cmd_changes}, {"commit", 0, 1, cmd_commit}, {"add", 2, 2, cmd_add},
    {"add_list", 1, 1, cmd_edit},   {"del_list", 1, 1, cmd_edit}, {"show", 0, 1, cmd_show},
    {"get", 1, 1, cmd_get},         {"set", 1, 1, cmd_edit},      {"delete", 1, 1, cmd_edit},
    {"rename", 1, 1, cmd_edit},     {"revert", 1, 1, cmd_revert}, {"reorder", 1, 1, cmd_reorder},
};

}  // namespace

// Prints the text left in ctx unless quiet; 1 becomes the exit status.
int Cli::error()
{
    if (!quiet) std::fprintf(err, "%s\n", ctx.err_text.c_str());
    return 1;
}

int Cli::error(int code)
{
    // Records code in ctx first, so the printed text is the one for code.
    fail(ctx, code);
    return error();
}

int Cli::usage()
{
    std::fputs(kUsage, err);
    return kUsageStatus;
}

// args must not be empty, since args[0] is read unchecked.
const char *Cli::batch_line_problem(const std::vector<std::string> &args) const
{
    for (const auto &c : kCommands) {
        // "batch" is skipped, so a batch line cannot start another batch and reports Unknown
        // command; too few arguments also end as Unknown command ("get" alone does).
        if (args[0] != c.name || args[0] == "batch") continue;
        size_t n = args.size() - 1;
        if (n < c.min_args) break;
        return n > c.max_args ? "Too many arguments" : nullptr;
    }
    return "Unknown command";
}

int Cli::run(const std::vector<std::string> &args)
{
    if (args.empty()) return usage();
    for (const auto &c : kCommands) {
        if (args[0] != c.name) continue;
        size_t n = args.size() - 1;
        if (n < c.min_args || n > c.max_args) return usage();
        try {
            // The handler's return value is the exit status.
            return c.fn(*this, args);
        } catch (const std::bad_alloc &) {
            return error(UCI_ERR_MEM);
        }
    }
    return usage();
}

int packages_of(Cli &cli, const std::vector<std::string> &args, std::vector<std::string> &names)
{
    // A named package must be valid and listed by list_configs; names holds it even when a check
    // fails.
    if (args.size() > 1) {
        names = {args[1]};
        if (!valid_package_name(args[1])) return fail(cli.ctx, UCI_ERR_INVAL);
        std::vector<std::string> all;
        if (int rc = list_configs(cli.ctx, all)) return rc;
        for (const auto &name : all)
            if (name == args[1]) return UCI_OK;
        return fail(cli.ctx, UCI_ERR_NOTFOUND);
    }
    // With no name given, every listed package is used.
    if (int rc = list_configs(cli.ctx, names)) return rc;
    // No package at all is an error of its own.
    return names.empty() ? fail(cli.ctx, UCI_ERR_NOTFOUND) : UCI_OK;
}

}  // namespace uci
