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
    int status = 0;
    for (;;) {
        Lexer::Result r = lex.next(words);
        if (r == Lexer::Result::End) break;
        if (r == Lexer::Result::Error) {
            fail_parse(cli.ctx, kStdin, {lex.error(), lex.error_line(), lex.error_byte()});
            status = cli.error();
            lex.skip_line();
            continue;
        }
        std::vector<std::string> args;
        for (auto &w : words)
            args.emplace_back(w.text());
        if (args[0] == "exit") break;
        int rc = args[0] == "batch" ? cli.usage() : cli.run(args);
        if (rc) status = rc;
    }
    return status;
}

}  // namespace uci
