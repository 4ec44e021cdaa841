/*
 * Runs a UCI lookup on a private, writable copy of the text, kept inline when it fits in small_
 * and in a string otherwise. It then reads the package name from the found package or the parsed
 * pointer.
 */
#include "uci_session.h"

#include <cstring>

#include "uci_access.h"

namespace nvtrans {

UciLookup::UciLookup(uci_context *ctx, const char *text) : text_(small_)
{
    const std::size_t len = std::strlen(text);
    if (len < sizeof small_) {
        std::memcpy(small_, text, len + 1);
    } else {
        large_ = text;
        text_ = large_.data();
    }
    result_ = ctx ? uci_lookup_ptr(ctx, &ptr_, text_, true) : UCI_ERR_INVAL;
}

const char *UciLookup::package_name() const
{
    if (ptr_.p) return uci_access::package_name(ptr_.p);
    return ptr_.package ? ptr_.package : "";
}

}  // namespace nvtrans
