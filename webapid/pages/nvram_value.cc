#include "number.h"
#include "nvram_value.h"

#include <stdlib.h>

#include <vector>

#include "nexplatcommon.h"

namespace webapid {

std::string nvram_value(const char *name, int size)
{
    if (size < 2) return " ";
    std::vector<char> buf(static_cast<size_t>(size) + 1, '\0');  // always terminated
    nvram_get_Platformlib(name, buf.data(), size);
    return buf.data();
}

int nvram_number(const char *name, int size)
{
    return base::decimal_int(nvram_value(name, size).c_str());
}

}  // namespace webapid
