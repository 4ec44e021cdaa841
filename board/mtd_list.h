// The kernel's MTD partition list "/proc/mtd" (under BOARD_ROOT when set):
// a header line, then one line per partition, "mtdN: SIZE ERASESIZE "NAME"",
// sizes in hexadecimal. Callers name the rule by which a partition name
// matches, because the interfaces built on the list differ in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace board {

struct MtdEntry {
    int number = -1;         // N of "mtdN:", -1 when the piece has none
    bool has_sizes = false;  // "mtdN: SIZE ERASESIZE" parsed
    uint32_t size = 0;
    uint32_t erase_size = 0;
    std::string_view piece;  // the piece as read, line end included
};

enum class MtdNameMatch {
    kName,          // the name column without its quotes equals the name
    kNameColumn,    // the fourth blank-separated word as printed (quotes and
                    // all, at most 31 characters) equals the name
    kLineContains,  // an "mtdN:" line contains the name anywhere
};

// Reads the list in pieces of at most piece_size - 1 bytes (a longer line is
// read as several pieces) and calls visit with each; stops when visit returns
// true. false when the list cannot be opened.
bool for_each_mtd_piece(std::size_t piece_size, const std::function<bool(const MtdEntry &)> &visit);

// The first partition that matches name by the rule; nullopt when none does or
// the list cannot be read.
std::optional<MtdEntry> find_mtd(const char *name, MtdNameMatch match, std::size_t piece_size);

}  // namespace board
