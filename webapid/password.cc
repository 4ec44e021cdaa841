/*
 * Checks and creates management passwords. A stored value beginning with "$6$" is checked by
 * hashing the given text with the stored string as the crypt setting. Any other stored value is
 * compared as plain text. New hashes get a 16-character salt read from /dev/urandom.
 */
#include "password.h"

#include <crypt.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace webapid {
namespace {

constexpr char kSaltAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kSaltChars = 16;

// Compares without stopping at the first difference, so timing tells nothing
// about how much of a guess was right.
bool same_text(const char *a, const char *b)
{
    size_t la = strlen(a), lb = strlen(b);
    // A length difference alone sets diff, and the loop still covers the shorter length; "abc"
    // against "abd" leaves diff 7.
    unsigned char diff = la != lb;
    for (size_t i = 0; i < la && i < lb; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool random_salt(char *out)
{
    unsigned char bytes[kSaltChars];
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, bytes, sizeof bytes);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof bytes)) return false;
    for (int i = 0; i < kSaltChars; ++i)
        out[i] = kSaltAlphabet[bytes[i] & 63];
    out[kSaltChars] = '\0';
    return true;
}

}  // namespace

bool password_is_hashed(const char *stored)
{
    return stored && strncmp(stored, "$6$", 3) == 0;
}

bool password_matches(const char *stored, const char *given)
{
    if (!stored || !given) return false;
    if (!password_is_hashed(stored)) return same_text(stored, given);
    const char *h = crypt(given, stored);
    // A null or '*'-prefixed result from crypt is refused, so a failed hash never matches.
    return h && h[0] != '*' && same_text(h, stored);
}

bool account_matches(const char *user, const char *stored, const char *name, const char *password,
                     PasswordCheck verify)
{
    // Both checks run before they are combined, so a wrong name still costs the password check.
    bool password_ok = verify(stored, password);
    bool name_ok = user && name && same_text(user, name);
    return password_ok && name_ok;
}

std::string password_hash(const char *password)
{
    char salt[4 + kSaltChars + 1] = "$6$";
    if (!password || !random_salt(salt + 3)) return {};
    const char *h = crypt(password, salt);
    if (!h || h[0] != '$') return {};
    return h;
}

}  // namespace webapid
