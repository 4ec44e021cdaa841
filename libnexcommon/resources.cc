/*
 * Two bounded text helpers: read_line_cut reads one line into a fixed buffer and discards whatever
 * part of that line did not fit, and copy_cut copies a string cut to the destination size.
 */
#include "resources.h"

#include <cstring>

namespace nexcommon {

bool read_line_cut(FILE *f, char *buf, int size)
{
    if (size < 2) return false;
    if (!fgets(buf, size, f)) return false;
    std::size_t len = strlen(buf);
    if (len > 0 && buf[len - 1] != '\n') {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

void copy_cut(char *dst, std::size_t size, const char *src)
{
    if (size == 0) return;
    std::size_t len = strnlen(src, size - 1);
    memcpy(dst, src, len);
    dst[len] = '\0';
}

}  // namespace nexcommon
