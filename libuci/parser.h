// Reads the UCI text format into a package tree:
//   package NAME            (optional, names the package on import)
//   config TYPE ['NAME']
//   option NAME 'VALUE'
//   list NAME 'ITEM'
#pragma once
#include "tree.h"

#include <string>
#include <string_view>

namespace uci {

struct ParseError {
    std::string reason;
    int line = 0;
    int byte = 0;
};

// Fills pkg (which should be empty) from text. On error pkg holds what was
// read before it and err says where and why. declared receives the name of
// a "package" statement, if any.
bool parse_package(std::string_view text, uci_package &pkg, ParseError &err,
                   std::string *declared = nullptr);

}  // namespace uci
