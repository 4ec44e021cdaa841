#include "memory_text.h"

#include <stdio.h>

namespace webapid {
namespace {

std::string megabytes(unsigned long kb)
{
    const float per_kb = 1.0f / 1024;  // single precision: the figures the page shows
    char text[64];
    snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(kb) * per_kb));
    return text;
}

}  // namespace

MemoryTexts memory_texts(unsigned long total_kb, unsigned long free_kb)
{
    char total[32];
    snprintf(total, sizeof total, "%u", static_cast<unsigned>(total_kb >> 10));
    // Free above the rounded total (a board with more memory than the rounding
    // expects) must not wrap around into an absurd amount in use.
    unsigned long used_kb = total_kb > free_kb ? total_kb - free_kb : 0;
    return {total, megabytes(free_kb), megabytes(used_kb)};
}

}  // namespace webapid
