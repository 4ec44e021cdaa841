// Commands that read standard input: import (a package in the UCI text
// format) and batch (one command per line, quoted like the text format).
#include "cli.h"

#include "commit.h"
#include "files.h"
#include "lexer.h"

#include <cstring>

namespace uci {
namespace {

const char kStdin[] = "standard input";

int read_input(Cli &cli, std::string &text)
{
    if (int e = read_fd(fileno(cli.in), text))
        return fail(cli.ctx, UCI_ERR_IO, std::string(kStdin) + ": " + std::strerror(e));
    return UCI_OK;
}

}  // namespace

int cmd_import(Cli &cli, const std::vector<std::string> &args)
{
    std::string text;
    if (read_input(cli, text)) return cli.error();
    auto pkg = std::make_unique<uci_package>();
    std::string declared;
    ParseError perr;
    if (!parse_package(text, *pkg, perr, &declared)) {
        fail_parse(cli.ctx, kStdin, perr);
        return cli.error();
    }
    pkg->name = args.size() > 1 ? args[1] : declared;
    if (!valid_package_name(pkg->name)) return cli.error(UCI_ERR_INVAL);
    if (write_committed(cli.ctx, *pkg)) return cli.error();
    if (uci_package *loaded = find_loaded(cli.ctx, pkg->name)) unload(cli.ctx, loaded);
    return 0;
}

int cmd_batch(Cli &cli, const std::vector<std::string> &)
{
    std::string text;
    if (read_input(cli, text)) return cli.error();
    Lexer lex(text);
    std::vector<Word> words;
    for (;;) {
        Lexer::Result r = lex.next(words);
        if (r == Lexer::Result::End) break;
        if (r == Lexer::Result::Error) {
            fail_parse(cli.ctx, kStdin, {lex.error(), lex.error_line(), lex.error_byte()});
            cli.error();
            lex.skip_line();
            continue;
        }
        std::vector<std::string> args;
        for (auto &w : words)
            args.emplace_back(w.text());
        if (args[0] == "exit") break;
        // A line that fails reports itself and the batch goes on; the batch
        // itself succeeds.
        if (const char *problem = cli.batch_line_problem(args)) {
            if (!cli.quiet) std::fprintf(cli.err, "%s\n", problem);
            continue;
        }
        cli.run(args);
    }
    return 0;
}

}  // namespace uci
