// Reading option values and package names from a loaded UCI tree.
//
// Each build of the store provides this header: this one for the project's own
// libuci, which keeps its structures opaque behind accessor functions;
// platform/uci_access.h for the platform's libuci (NEX_PLATFORM_UCI, the
// firmware build), whose structures are public. Code outside the store reads
// the tree only through these functions, so it compiles against either library.
#pragma once

#include <cstddef>

extern "C" {
#include "uci.h"
}

namespace uci_access {

inline enum uci_option_type option_type(const uci_option *option)
{
    return uci_option_type(option);
}

// The string of a string option, nullptr for a list.
inline const char *option_string(const uci_option *option)
{
    return uci_option_string(option);
}

// Calls item(text, index) for every item of a list option, in order.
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

// Whether a package loaded in ctx still is its files (see uci.h): when it is
// not, the caller loads it again.
inline bool package_current(uci_context *ctx, const uci_package *package)
{
    return uci_package_current(ctx, package);
}

}  // namespace uci_access
