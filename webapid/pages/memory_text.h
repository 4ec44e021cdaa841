// Memory figures of the status page, as text.
#pragma once

#include <string>

namespace webapid {

struct MemoryTexts {
    std::string total;  // MB, integer ("%u")
    std::string free;   // MB, "%.2f"
    std::string used;   // MB, "%.2f"
};

// From kilobytes as the memory helper reports them.
MemoryTexts memory_texts(unsigned long total_kb, unsigned long free_kb);

}  // namespace webapid
