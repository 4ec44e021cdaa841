// Unguessable tokens for the router's secrets of the moment (browser sessions,
// change confirmations).
#pragma once

#include <string>

namespace base {

// 128 bits from the kernel's random source as 32 lower-case hex digits; "" when
// the system has no randomness to give (the caller then starts nothing that
// would need the token).
std::string random_hex_token();

}  // namespace base
