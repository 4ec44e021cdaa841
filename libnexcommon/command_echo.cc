/*
 * Masks the value of a `uci` assignment whose option name contains a secret word in any case,
 * giving every other command back unchanged; echo_text cuts the name out between the last '.' and
 * the first '=', and secret_option tests it by case-folding search.
 */
#include "command_echo.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace nexcommon {
namespace {

bool contains_folded(std::string_view text, std::string_view word)
{
    // Only text is lowered, so every searched word must already be lowercase.
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

bool secret_option(std::string_view name)
{
    static constexpr std::array<std::string_view, 3> kSecretWords = {"key", "pass", "secret"};
    return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                       [&](std::string_view w) { return contains_folded(name, w); });
}

}  // namespace

std::string echo_text(std::string_view cmd)
{
    if (cmd.substr(0, 4) != "uci ") return std::string(cmd);
    // "uci [options] set|add_list|del_list pkg.section.option=value": the
    // value is everything after the first '=' of the command.
    size_t eq = cmd.find('=');
    if (eq == std::string_view::npos) return std::string(cmd);
    size_t dot = cmd.rfind('.', eq);
    size_t blank = cmd.rfind(' ', eq);
    // In "uci set a.b.psk_secret='x'" the dot before '=' follows the last blank, so the name is
    // "psk_secret"; a dot before that blank means no such name.
    if (dot == std::string_view::npos || (blank != std::string_view::npos && dot < blank))
        return std::string(cmd);
    if (!secret_option(cmd.substr(dot + 1, eq - dot - 1))) return std::string(cmd);
    // Keeps everything through '=', so the echo ends "psk_secret=***".
    return std::string(cmd.substr(0, eq + 1)) + "***";
}

}  // namespace nexcommon
