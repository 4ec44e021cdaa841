// Reading option values and package names from a loaded UCI tree, for the
// platform's libuci (NEX_PLATFORM_UCI, the firmware build); the project's own
// store provides access/uci_access.h with the same functions.
//
// The platform's library exposes its structures in its public header: every
// element starts with `struct uci_element` (list link, type, name), an option
// holds `type` and `v.string` or `v.list`, a list is walked with
// uci_foreach_element.
#pragma once

#include <cstddef>

extern "C" {
#include "uci.h"
}

namespace uci_access {

inline enum uci_option_type option_type(const uci_option *option)
{
    return option->type;
}

// The string of a string option, nullptr for a list.
inline const char *option_string(const uci_option *option)
{
    return option->type == UCI_TYPE_STRING ? option->v.string : nullptr;
}

// Calls item(text, index) for every item of a list option, in order.
template <class F>
void for_each_item(const uci_option *option, F &&item)
{
    if (option->type != UCI_TYPE_LIST) return;
    std::size_t index = 0;
    uci_element *element;
    uci_foreach_element(&option->v.list, element) item(element->name, index++);
}

inline const char *package_name(const uci_package *package)
{
    return package->e.name;
}

// Whether a package loaded in ctx still is its files. The platform's library
// keeps no record of what a tree was read from: never, so a caller loads the
// package again for each operation.
inline bool package_current(uci_context *, const uci_package *)
{
    return false;
}

}  // namespace uci_access
