// Keeps secrets out of the log.
#pragma once

#include <string>
#include <string_view>

namespace webapid {

// Copy of text (a request, URI, query or body) with the value of every
// parameter named password, passwd, pass, key, pin, psk or apply (a
// confirmation token) replaced by "***".
// A masked value ends only at the next "&" or at the end of text, never at a
// blank or line end, which an unencoded value may contain.
std::string mask_secrets(std::string_view text);

}  // namespace webapid
