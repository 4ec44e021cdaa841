// Writes a package in the UCI text format, the form every commit produces:
// per section a blank line, "config TYPE" (plus " 'NAME'" when named), then
// a tab and "option NAME 'VALUE'" or "list NAME 'ITEM'" per value, with "'"
// written as "'\''"; one more newline after the last section ends the file
// with an empty line, as the platform's files do.
#pragma once
#include "tree.h"

#include <string>
#include <string_view>

namespace uci {

// Appends value in single quotes, each "'" as "'\''".
void append_quoted(std::string &out, std::string_view value);
// with_header adds the leading "package NAME" line of an export.
std::string write_package(const uci_package &pkg, bool with_header);

}  // namespace uci
