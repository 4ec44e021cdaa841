/*
 * Answers parameter lookups by scanning params from the end and maps the "function" parameter to a
 * cached code.
 */
#include "request.h"

#include <string.h>

namespace webapid {

const char *Request::param(const char *name) const
{
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->first == name) return it->second.c_str();
    return nullptr;
}

int Request::function()
{
    // Only a found get or set is cached; -1 is never stored as final, so later calls look again.
    if (function_code != -1) return function_code;
    const char *f = param("function");
    if (f && strcmp(f, "get") == 0)
        function_code = 0;
    else if (f && strcmp(f, "set") == 0)
        function_code = 1;
    return function_code;
}

}  // namespace webapid
