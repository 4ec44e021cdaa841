/*
 * Parses configuration values by the rule declared in number.h: blanks, an optional sign, then
 * digits, saturating at the int limits.
 */
#include "number.h"

#include <cctype>
#include <climits>

namespace base {

int decimal_int(const char *text)
{
    if (!text) return 0;
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Accumulated as a negative number: -INT_MIN does not fit an int.
    long long value = 0;
    const long long floor = static_cast<long long>(INT_MIN);
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 - (*p - '0');
        // Checked after each digit: "2147483648" reaches exactly INT_MIN, which is not below
        // floor, and then becomes INT_MAX at the final check.
        if (value < floor) return negative ? INT_MIN : INT_MAX;
    }
    if (negative) return static_cast<int>(value);
    return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
}

}  // namespace base
