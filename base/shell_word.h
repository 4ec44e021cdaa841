// Outside values (from a request, the configuration or another program's
// output) enter a shell command only as one single-quoted word, so that no
// character of them can change what the command does.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// value as one single-quoted shell word, each ' written as '\''.
std::string shell_word(std::string_view value);

// The same word NUL-terminated into out of the given size. false when it does
// not fit (out then holds "" when size >= 1).
bool shell_word_into(std::string_view value, char *out, std::size_t size);

}  // namespace base
