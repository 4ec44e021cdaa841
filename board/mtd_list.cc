/*
 * Reads the partition list through board_fopen into a buffer of piece_size bytes, one fgets piece
 * at a time, turns each piece into an MtdEntry with parse and hands it to a visitor until the
 * visitor returns true. find_mtd runs that walk and keeps the first entry that matches by the
 * caller's chosen name rule in matches. While it is being visited, an entry's piece points into
 * the reader's buffer, so find_mtd clears that view before returning.
 */
#include "mtd_list.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "board.h"

namespace board {

namespace {

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

// Three fields give the number and both hex sizes. A piece such as "mtd3:" without sizes keeps
// number 3 with has_sizes false. The header line fails both scans and gets number -1.
MtdEntry parse(const char *piece)
{
    MtdEntry e;
    e.piece = piece;
    unsigned size = 0, erase = 0;
    if (std::sscanf(piece, "mtd%d: %x %x", &e.number, &size, &erase) == 3) {
        e.has_sizes = true;
        e.size = size;
        e.erase_size = erase;
    } else if (std::sscanf(piece, "mtd%d:", &e.number) != 1) {
        e.number = -1;
    }
    return e;
}

// The name column of an "mtdN: SIZE ERASE NAME" piece: quoted as the kernel
// prints it, or bare. A piece cut short has no closing quote and keeps it.
bool name_is(const char *piece, const char *name)
{
    unsigned size, erase;
    int consumed = 0;
    // %n is not counted in the return value, so 2 means success. It records where the name column
    // begins, after the blanks that follow the erase size, and 0 means the scan never got that
    // far.
    if (std::sscanf(piece, "mtd%*d: %x %x %n", &size, &erase, &consumed) != 2 || consumed == 0)
        return false;
    std::string_view col(piece + consumed);
    while (!col.empty() && (col.back() == '\n' || col.back() == '\r' || col.back() == ' '))
        col.remove_suffix(1);
    // Quotes are removed only as a pair, so "\"art\"" compares as art, while a cut piece such as
    // "\"parti" has no closing quote and is compared whole.
    if (col.size() >= 2 && col.front() == '"' && col.back() == '"')
        col = col.substr(1, col.size() - 2);
    return col == name;
}

bool column_is(const char *piece, const char *name)
{
    char dev[32] = {}, size[32] = {}, erase[32] = {}, part[32] = {};
    return std::sscanf(piece, "%31s %31s %31s %31s", dev, size, erase, part) == 4 &&
           std::strcmp(part, name) == 0;
}

bool matches(const MtdEntry &e, const char *name, MtdNameMatch match)
{
    const char *piece = e.piece.data();
    switch (match) {
        case MtdNameMatch::kName:
            return e.number >= 0 && name_is(piece, name);
        case MtdNameMatch::kNameColumn:
            return column_is(piece, name);
        case MtdNameMatch::kLineContains:
            return e.number >= 0 && std::strstr(piece, name) != nullptr;
    }
    return false;
}

}  // namespace

bool for_each_mtd_piece(std::size_t piece_size, const std::function<bool(const MtdEntry &)> &visit)
{
    std::unique_ptr<FILE, FileCloser> list(static_cast<FILE *>(board_fopen("/proc/mtd", "re")));
    // A piece_size below 2 would leave fgets no room for any character besides the NUL.
    if (!list || piece_size < 2) return false;
    std::vector<char> piece(piece_size);
    while (std::fgets(piece.data(), static_cast<int>(piece.size()), list.get()))
        if (visit(parse(piece.data()))) break;
    return true;
}

std::optional<MtdEntry> find_mtd(const char *name, MtdNameMatch match, std::size_t piece_size)
{
    if (!name) return std::nullopt;
    std::optional<MtdEntry> found;
    for_each_mtd_piece(piece_size, [&](const MtdEntry &e) {
        if (!matches(e, name, match)) return false;
        found = e;
        return true;
    });
    // The piece lived in the reader's buffer; the entry keeps no view of it.
    if (found) found->piece = {};
    return found;
}

}  // namespace board
