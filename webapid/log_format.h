// Formatting of diagnostic lines without printf's general machinery, which on a
// short request costs more than the page itself.
#pragma once

#include <stdarg.h>
#include <stddef.h>

namespace webapid {

// Formats like vsnprintf (output cut to size - 1 bytes and NUL-terminated) when
// fmt uses only %d, %ld, %s and %%; returns the number of bytes written.
// Returns -1 for anything else (flags, widths, other conversions, a null %s),
// having consumed an unknown part of ap: the caller formats from a copy.
int log_format(char *out, size_t size, const char *fmt, va_list ap);

}  // namespace webapid
