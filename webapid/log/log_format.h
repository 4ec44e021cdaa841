// Formatting of diagnostic lines without printf's general machinery, which on a
// short request costs more than the page itself.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include <string>
#include <string_view>

namespace webapid {

// Formats like vsnprintf: output cut to size - 1 bytes and NUL-terminated. %d,
// %ld, %s and %% are done directly; a format with anything else (flags, widths,
// other conversions, a null %s) goes to vsnprintf. Returns the bytes written.
// The text of a %s has its control characters escaped as escape_controls
// writes them, so a log line ends only where its format says; request text
// therefore reaches the log only through a plain %s.
int log_format(char *out, size_t size, const char *fmt, va_list ap);

// text with every control character (below 0x20, and 0x7f) written as "\n",
// "\r" or "\xHH" (two lower-case hex digits); other bytes as they are.
std::string escape_controls(std::string_view text);

}  // namespace webapid
