/*
 * Builds a single-quoted shell word in one pass that both outputs share: write_word hands pieces
 * to a callback, which either appends them to a string or copies them into a caller's buffer.
 */
#include "shell_word.h"

#include <cstring>

namespace base {

namespace {

constexpr std::string_view kQuoteInWord = "'\\''";

std::size_t word_length(std::string_view value)
{
    // This is the exact size written; for "it's" it is 2 + 3 + 4 = 9.
    std::size_t n = 2;  // the outer quotes
    for (char c : value)
        n += c == '\'' ? kQuoteInWord.size() : 1;
    return n;
}

template <class Out>
void write_word(std::string_view value, Out out)
{
    out("'");
    std::size_t start = 0;
    for (std::size_t at; (at = value.find('\'', start)) != std::string_view::npos; start = at + 1) {
        out(value.substr(start, at - start));
        out(kQuoteInWord);
    }
    out(value.substr(start));
    out("'");
}

}  // namespace

std::string shell_word(std::string_view value)
{
    std::string word;
    word.reserve(word_length(value));
    write_word(value, [&](std::string_view piece) { word += piece; });
    return word;
}

bool shell_word_into(std::string_view value, char *out, std::size_t size)
{
    if (!out || size == 0) return false;
    // The + 1 is for the NUL, and checking first means write_word never writes past size.
    if (word_length(value) + 1 > size) {
        out[0] = '\0';
        return false;
    }
    char *o = out;
    write_word(value, [&](std::string_view piece) {
        std::memcpy(o, piece.data(), piece.size());
        o += piece.size();
    });
    *o = '\0';
    return true;
}

}  // namespace base
