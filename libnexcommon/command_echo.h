// The text a command is echoed as when command echo is switched on.
#pragma once
#include <string>
#include <string_view>

namespace nexcommon {

// The command as it is echoed: as given, except that a `uci` assignment of a
// secret option (a name holding "key", "pass" or "secret", in any case) shows
// "***" in place of its value, so that switching the echo on never puts a
// Wi-Fi key or a password on the console.
std::string echo_text(std::string_view cmd);

}  // namespace nexcommon
