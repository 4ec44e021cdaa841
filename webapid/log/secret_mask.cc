#include "secret_mask.h"

#include <algorithm>
#include <array>

namespace webapid {
namespace {

// "apply" is the confirmation token of a pending change.
constexpr std::array<std::string_view, 7> kSecretNames = {"password", "passwd", "pass", "key",
                                                          "pin",      "psk",    "apply"};

// Characters that can stand before a parameter name in a request line, a body
// or a header block.
bool starts_name(char c)
{
    return c == '?' || c == '&' || c == ' ' || c == '\r' || c == '\n';
}

bool is_secret(std::string_view name)
{
    return std::find(kSecretNames.begin(), kSecretNames.end(), name) != kSecretNames.end();
}

}  // namespace

std::string mask_secrets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t name_start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        out += c;
        ++i;
        if (starts_name(c)) {
            name_start = i;
        } else if (c == '=' && name_start != std::string_view::npos) {
            bool secret = is_secret(text.substr(name_start, i - 1 - name_start));
            name_start = std::string_view::npos;  // later "=" belong to the value
            // A secret runs to the next "&" or the end of the text: a value
            // sent unencoded may hold blanks and line ends, and everything up to
            // the "&" may be part of it.
            if (secret) {
                out += "***";
                while (i < text.size() && text[i] != '&')
                    ++i;
            }
        }
    }
    return out;
}

}  // namespace webapid
