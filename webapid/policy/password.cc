#include "password.h"

#include <crypt.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

namespace webapid {
namespace {

constexpr char kSaltAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kSaltChars = 16;

// Compares without stopping at the first difference, so timing tells nothing
// about how much of a guess was right.
bool same_text(const char *a, const char *b)
{
    size_t la = strlen(a), lb = strlen(b);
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

// crypt(phrase, setting) in a work area of its own: crypt() uses a static one
// of some 32 kB that would stay resident for the daemon's life after its first
// login, while this one is given back with the hash. Empty when there is no
// memory for it or the hash fails ("*" results included).
std::string hash_text(const char *phrase, const char *setting)
{
    std::unique_ptr<crypt_data> data(new (std::nothrow) crypt_data());  // zeroed, as required
    if (!data) return {};
    const char *h = crypt_r(phrase, setting, data.get());
    if (!h || h[0] == '*') return {};
    return h;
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
    std::string h = hash_text(given, stored);
    return !h.empty() && same_text(h.c_str(), stored);
}

bool account_matches(const char *user, const char *stored, const char *name, const char *password,
                     PasswordCheck verify)
{
    bool password_ok = verify(stored, password);
    bool name_ok = user && name && same_text(user, name);
    return password_ok && name_ok;
}

namespace {

std::string salted_hash(const char *phrase, const char *prefix)
{
    char salt[4 + kSaltChars + 1] = "";
    strcpy(salt, prefix);
    if (!phrase || !random_salt(salt + 3)) return {};
    std::string h = hash_text(phrase, salt);
    if (h.empty() || h[0] != '$') return {};
    return h;
}

}  // namespace

std::string password_hash(const char *password)
{
    return salted_hash(password, "$6$");
}

std::string token_hash(const char *token)
{
    return salted_hash(token, "$5$");
}

bool token_matches(const char *stored, const char *given)
{
    if (!stored || !given || strncmp(stored, "$5$", 3) != 0) return false;
    std::string h = hash_text(given, stored);
    return !h.empty() && same_text(h.c_str(), stored);
}

}  // namespace webapid
