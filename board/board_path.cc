// Fixed hardware paths, relocated under BOARD_ROOT when it is set.
#include "board.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// BOARD_ROOT and fixed are joined with no separator, so fixed must start with a slash. For
// example, "/r" and "/proc/mtd" need 12 bytes including the NUL.
extern "C" char *board_path(const char *fixed, char *buf, size_t size)
{
    if (!fixed || !buf || size == 0) return nullptr;
    const char *root = std::getenv("BOARD_ROOT");
    if (!root) root = "";
    int n = std::snprintf(buf, size, "%s%s", root, fixed);
    // A result of size or more means the text was cut, so a truncated path is refused rather than
    // opened.
    if (n < 0 || static_cast<size_t>(n) >= size) return nullptr;
    return buf;
}

extern "C" int board_open(const char *fixed, int flags)
{
    char path[4096];
    if (!board_path(fixed, path, sizeof path)) return -1;
    return open(path, flags | O_CLOEXEC);
}

extern "C" void *board_fopen(const char *fixed, const char *mode)
{
    char path[4096];
    if (!board_path(fixed, path, sizeof path)) return nullptr;
    return std::fopen(path, mode);
}
