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

// A confirmation token's stored form: a salted SHA-256 crypt hash ("$5$..."),
// so the record on flash never holds the token itself; empty when hashing
// fails. token_matches compares a token given with that form.
std::string token_hash(const char *token);
bool token_matches(const char *stored, const char *given);

// True when name and password are the stored account's. The password is
// verified (with verify) whatever the name, so a wrong name costs the same hash
// computation as a wrong password and the time taken does not tell which.
using PasswordCheck = bool (*)(const char *stored, const char *given);
bool account_matches(const char *user, const char *stored, const char *name, const char *password,
                     PasswordCheck verify = password_matches);

}  // namespace webapid
