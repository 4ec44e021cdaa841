// How an option is rendered: the show line printed for an nvram name, and the
// value text a read builds into a caller's buffer.
#pragma once

#include <cstddef>

struct uci_option;

namespace nvtrans {

// A caller's buffer of cap bytes (cap >= 1): appends cut at cap - 1 bytes and
// keep it terminated.
class TextBuffer {
public:
    TextBuffer(char *data, std::size_t cap);
    void assign(const char *text);
    void append(const char *text);
    const char *data() const { return data_; }

private:
    char *data_;
    std::size_t cap_;
    std::size_t len_;
};

// Prints the show line of name with option (NULL: the option does not exist).
void print_show_line(const char *name, const uci_option *option);

// Builds the value text of option into out: " " for a missing option, the
// string of a string option; a list appends each element after its separator
// ("" first, then " "), dropping elements that hold blanks or line breaks but
// keeping their separators.
void build_value_text(const uci_option *option, TextBuffer &out);

}  // namespace nvtrans
