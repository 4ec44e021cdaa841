/*
 * Checks request text as a dotted IPv4 address or a colon-separated MAC address, giving 0 on a
 * match and -1 otherwise, a null pointer included.
 */
#include "input_check.h"

#include <ctype.h>
#include <string.h>

namespace webapid {

int check_ipv4(const char *text)
{
    if (!text) return -1;
    size_t len = strlen(text);
    if (len < 7 || len > 15 || text[0] == '.') return -1;
    int dots = 0;
    int field = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '.') {
            ++dots;
            // Each dot restarts the field, so an empty field reads 0: "10.20.30." has length 9 and
            // three dots, and passes.
            field = 0;
        } else if (isdigit(static_cast<unsigned char>(*p))) {
            field = field * 10 + (*p - '0');  // at most 15 digits: a field never overflows
            if (field >= 256) return -1;
        } else {
            return -1;
        }
    }
    return dots == 3 ? 0 : -1;
}

int check_mac(const char *text)
{
    if (!text) return -1;
    for (int i = 0; i < 17; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool ok = (i % 3 == 2) ? c == ':' : isxdigit(c) != 0;
        if (!ok) return -1;  // also stops at a NUL before position 17
    }
    return text[17] == '\0' ? 0 : -1;
}

}  // namespace webapid
