/*
 * Picks the request's client: a non-loopback peer's own address, otherwise the front end's
 * non-empty IP-FROM value.
 */
#include "client_address.h"

namespace webapid {

bool client_address(bool peer_loopback, const std::string &peer_address, bool has_ip_from,
                    const std::string &ip_from, std::string &client)
{
    if (!peer_loopback) {
        client = peer_address;
        return true;
    }
    bool named = has_ip_from && !ip_from.empty();
    client = named ? ip_from : std::string();
    return named;
}

}  // namespace webapid
