// Diagnostics of the translation layer: every message goes to standard output
// as "function:[<function>], line:[<line, 5 digits>]DBG:<message>". The line
// numbers are fixed per message; scripts and logs key on them.
#pragma once

namespace nvtrans {

void debug_line(const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace nvtrans
