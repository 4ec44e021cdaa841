#include "uci_session.h"

#include "uci_access.h"

namespace nvtrans {

UciLookup::UciLookup(UciSession &session, const char *text) : text_(text)
{
    result_ = uci_lookup_ptr(session.get(), &ptr_, text_.data(), true);
}

const char *UciLookup::package_name() const
{
    if (ptr_.p) return uci_access::package_name(ptr_.p);
    return ptr_.package ? ptr_.package : "";
}

}  // namespace nvtrans
