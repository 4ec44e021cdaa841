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

// True when name and password are the stored account's. The password is
// verified (with verify) whatever the name, so a wrong name costs the same hash
// computation as a wrong password and the time taken does not tell which.
using PasswordCheck = bool (*)(const char *stored, const char *given);
bool account_matches(const char *user, const char *stored, const char *name, const char *password,
                     PasswordCheck verify = password_matches);

}  // namespace webapid
