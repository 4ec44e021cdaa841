// uci: read and change the UCI configuration store from the shell.
#include "cli.h"

#include <unistd.h>

int main(int argc, char **argv)
{
    uci::Cli cli;
    int opt;
    opterr = 0;  // a bad option prints the usage instead
    while ((opt = ::getopt(argc, argv, "+c:p:P:qX")) != -1) {
        switch (opt) {
            case 'c':
                cli.ctx.confdir = optarg;
                break;
            case 'p':
                cli.ctx.delta_paths.emplace_back(optarg);
                break;
            case 'P':
                cli.ctx.savedir = optarg;
                break;
            case 'q':
                cli.quiet = true;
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
