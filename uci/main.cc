// uci: read and change the UCI configuration store from the shell.
#include "cli.h"

#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    uci::Cli cli;
    int opt;
    opterr = 0;  // a bad option prints the usage instead
    while ((opt = ::getopt(argc, argv, "+c:p:P:qsnNX")) != -1) {
        switch (opt) {
            case 'c':
                cli.ctx.confdir = optarg;
                break;
            case 'p':
                uci::add_delta_path(cli.ctx, optarg);
                break;
            case 'P':
                // Changes go to another directory; the ones staged where
                // they would have gone are still read, first. Such changes
                // are meant to be looked at, not committed.
                {
                    const std::string staged = cli.ctx.savedir;
                    uci::set_savedir(cli.ctx, optarg);
                    uci::add_delta_path(cli.ctx, staged);
                }
                cli.no_commit = true;
                break;
            case 'q':
                cli.quiet = true;
                break;
            case 's':  // strict parsing (always)
            case 'n':  // export shows sections as they are named
            case 'N':
                break;
            case 'X':
                cli.extended_show = false;
                break;
            default:
                return cli.usage();
        }
    }
    return cli.run(std::vector<std::string>(argv + optind, argv + argc));
}
