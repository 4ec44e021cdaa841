#include "debug_line.h"

#include <cstdarg>
#include <cstdio>

#include "discarded_output.h"

namespace nvtrans {

void debug_line(const char *function, int line, const char *format, ...)
{
    if (base::stdout_discarded()) return;
    std::printf("function:[%s], line:[%05d]DBG:", function, line);
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
}

}  // namespace nvtrans
