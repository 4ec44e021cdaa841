// The change-file parser: every change it reads is written back as the same
// change, and applying the changes to a package leaves a tree that a commit
// writes as a readable file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "change.h"
#include "parser.h"
#include "writer.h"

namespace {

const char kBase[] =
    "config interface 'lan'\n\toption proto 'static'\n\tlist dns 'one'\n\tlist dns 'two'\n"
    "config host\n\toption name 'a'\n"
    "config host\n\toption name 'b'\n";

// A delete is written without the value a hand-made line may give it.
bool same(const uci::Change &a, const uci::Change &b)
{
    return a.kind == b.kind && a.section == b.section && a.option == b.option &&
           (a.value == b.value || a.kind == uci::ChangeKind::Delete);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<uci::Change> changes = uci::parse_changes("net", text);

    uci_package pkg;
    pkg.name = "net";
    uci::ParseError err;
    if (!uci::parse_package(kBase, pkg, err)) std::abort();
    for (const uci::Change &c : changes) {
        std::string line = uci::format_change("net", c);
        std::vector<uci::Change> back = uci::parse_changes("net", line);
        if (back.size() != 1 || !same(back[0], c)) std::abort();
        uci::apply_change(pkg, c);
    }

    std::string written = uci::write_package(pkg, false);
    uci_package again;
    if (!uci::parse_package(written, again, err)) std::abort();
    return 0;
}
