// The UCI file parser: any text either fails with a position or gives a tree
// that the writer turns into text which reads back to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "parser.h"
#include "writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    uci_package pkg;
    uci::ParseError err;
    std::string declared;
    if (!uci::parse_package(text, pkg, err, &declared)) {
        if (err.line < 1 || err.reason.empty()) std::abort();
        return 0;
    }
    std::string written = uci::write_package(pkg, false);

    uci_package again;
    if (!uci::parse_package(written, again, err)) std::abort();
    if (uci::write_package(again, false) != written) std::abort();
    return 0;
}
