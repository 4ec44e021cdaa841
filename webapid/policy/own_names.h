// The router's own names for the host-name check of the dispatcher.
#pragma once

#include "site_check.h"

namespace webapid {

// The HostName setting and the LAN domain of the DHCP configuration, read
// in-process through the UCI library, and read again only when one of their
// package files or staged-change files has changed since.
const OwnNames &router_own_names();

}  // namespace webapid
