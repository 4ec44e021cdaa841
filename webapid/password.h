// The management password as stored: a salted SHA-512 crypt hash ("$6$...").
#pragma once

#include <string>

namespace webapid {

// Room for a stored password: "$6$" + 16 salt characters + "$" + 86 = 106.
inline constexpr int kStoredPasswordSize = 128;

bool password_is_hashed(const char *stored);
// True when given is the password stored: checked against the hash, or compared
// with a stored plain text (a defaults file or an operator may leave one).
bool password_matches(const char *stored, const char *given);
// A fresh salted hash of password; empty when hashing fails.
std::string password_hash(const char *password);

}  // namespace webapid
