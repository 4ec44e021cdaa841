/*
 * Fills 16 bytes from getrandom and spells each byte as two hex digits, high nibble first.
 */
#include "random_token.h"

#include <errno.h>
#include <sys/random.h>

namespace base {

std::string random_hex_token()
{
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes or be interrupted, so the loop resumes at got; an error or
    // a zero return gives "".
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(2 * sizeof bytes);
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

}  // namespace base
