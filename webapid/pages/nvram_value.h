// Reading configuration values for the handlers.
#pragma once

#include <string>

namespace webapid {

// The value of an nvram name read through a buffer of size bytes (so cut to
// size - 1 characters); a missing or empty value reads as " ".
std::string nvram_value(const char *name, int size);
// The value read as a decimal number by the configuration-number rule (text that
// is not a number gives 0, a number past the int range saturates).
int nvram_number(const char *name, int size);

}  // namespace webapid
