/*
 * Renders a package tree as UCI text. write_package walks the sections in order and emits a config
 * line for each, followed by an option line or list lines for each value, while append_quoted
 * encloses section names and values in single quotes.
 */
#include "writer.h"

namespace uci {

void append_quoted(std::string &out, std::string_view value)
{
    out.push_back('\'');
    for (char c : value) {
        // Closes the quote, adds an escaped quote and reopens it, so "it's" becomes 'it'\''s'.
        if (c == '\'')
            out.append("'\\''");
        else
            out.push_back(c);
    }
    out.push_back('\'');
}

std::string write_package(const uci_package &pkg, bool with_header)
{
    std::string out;
    if (with_header) out.append("package ").append(pkg.name).append("\n");
    for (const auto &s : pkg.sections) {
        out.append("\nconfig ").append(s.type);
        if (!s.anonymous) {
            out.push_back(' ');
            append_quoted(out, s.name);
        }
        out.push_back('\n');
        for (const auto &o : s.options) {
            if (o.type == UCI_TYPE_STRING) {
                out.append("\toption ").append(o.name).push_back(' ');
                append_quoted(out, o.value);
                out.push_back('\n');
                continue;
            }
            // A list with no items writes no lines, so that option disappears from the output.
            for (const auto &item : o.items) {
                out.append("\tlist ").append(o.name).push_back(' ');
                append_quoted(out, item);
                out.push_back('\n');
            }
        }
    }
    // Even a package with no sections gives "\n", or the header followed by "\n".
    out.push_back('\n');
    return out;
}

}  // namespace uci
