// Reading option values and package names from a loaded UCI tree.
//
// The store's two builds show the tree differently: the project's own libuci
// keeps its structures opaque behind accessor functions, the platform's libuci
// (NEX_PLATFORM_UCI, the firmware build) exposes them in its public header:
// every element starts with `struct uci_element` (list link, type, name), an
// option holds `type` and `v.string` or `v.list`, a list is walked with
// uci_foreach_element. Code outside the store reads the tree only through
// these functions, so it compiles against either library.
#pragma once

#include <cstddef>

extern "C" {
#include "uci.h"
}

namespace uci_access {

#ifdef NEX_PLATFORM_UCI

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

#else

inline enum uci_option_type option_type(const uci_option *option)
{
    return uci_option_type(option);
}

inline const char *option_string(const uci_option *option)
{
    return uci_option_string(option);
}

template <class F>
void for_each_item(const uci_option *option, F &&item)
{
    std::size_t count = uci_option_list_count(option);
    for (std::size_t i = 0; i < count; ++i)
        item(uci_option_list_item(option, i), i);
}

inline const char *package_name(const uci_package *package)
{
    return uci_package_name(package);
}

#endif

}  // namespace uci_access
