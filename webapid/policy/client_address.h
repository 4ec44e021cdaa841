// Who a request is from: the address the login table and the login page see.
#pragma once

#include <string>

namespace webapid {

// The client of a request. A local front end (a loopback peer) names the
// client in "IP-FROM" (has_ip_from false, or an empty value: no client); any
// other peer is the client itself and cannot claim another address. False when
// there is no client; client then is empty.
bool client_address(bool peer_loopback, const std::string &peer_address, bool has_ip_from,
                    const std::string &ip_from, std::string &client);

}  // namespace webapid
