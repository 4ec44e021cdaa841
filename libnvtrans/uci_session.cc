#include "uci_session.h"

#include "uci_access.h"

namespace nvtrans {

UciLookup::UciLookup(uci_context *ctx, const char *text) : text_(text)
{
    result_ = ctx ? uci_lookup_ptr(ctx, &ptr_, text_.data(), true) : UCI_ERR_INVAL;
}

const char *UciLookup::package_name() const
{
    if (ptr_.p) return uci_access::package_name(ptr_.p);
    return ptr_.package ? ptr_.package : "";
}

}  // namespace nvtrans
