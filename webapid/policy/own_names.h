// The router's own names for the host-name check of the dispatcher.
#pragma once

#include "site_check.h"

namespace webapid {

// The HostName setting and the LAN domain of the DHCP configuration, read
// through the configuration library's parsed packages, which parse a package
// again only when its file or its staged changes have changed since.
const OwnNames &router_own_names();

}  // namespace webapid
