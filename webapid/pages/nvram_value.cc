#include "number.h"
#include "nvram_value.h"

#include <stdlib.h>

#include <vector>

#include "nexplatcommon.h"

namespace webapid {

std::string nvram_value(const char *name, int size)
{
    if (size < 2) return " ";
    // Values are read on every page: the usual sizes need no allocation.
    char small[1025] = {};
    std::vector<char> large;
    char *buf = small;
    if (static_cast<size_t>(size) >= sizeof small) {
        large.assign(static_cast<size_t>(size) + 1, '\0');
        buf = large.data();
    }
    nvram_get_Platformlib(name, buf, size);  // always terminated
    return buf;
}

int nvram_number(const char *name, int size)
{
    return base::decimal_int(nvram_value(name, size).c_str());
}

}  // namespace webapid
