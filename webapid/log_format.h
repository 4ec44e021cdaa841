// Formatting of diagnostic lines without printf's general machinery, which on a
// short request costs more than the page itself.
#pragma once

#include <stdarg.h>
#include <stddef.h>

namespace webapid {

// Formats like vsnprintf: output cut to size - 1 bytes and NUL-terminated. %d,
// %ld, %s and %% are done directly; a format with anything else (flags, widths,
// other conversions, a null %s) goes to vsnprintf. Returns the bytes written.
int log_format(char *out, size_t size, const char *fmt, va_list ap);

}  // namespace webapid
