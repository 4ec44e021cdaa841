/*
 * Turns a UCI option into text in two ways: print_show_line writes a show line to standard output,
 * and build_value_text fills a TextBuffer. The TextBuffer wraps a caller's char array and cuts any
 * append at its capacity. Both read the option through uci_access and treat list elements that
 * hold whitespace specially: a show line quotes them, while the value text drops them but keeps
 * their separator.
 */
#include "option_text.h"

#include <cstdio>
#include <cstring>

#include "uci_access.h"

namespace nvtrans {
namespace {

bool has_whitespace(const char *s)
{
    return std::strpbrk(s, " \t\r\n") != nullptr;
}

// Writes element as a single-quoted shell word: ' becomes '\''.
void print_quoted(const char *element)
{
    for (const char *c = element; *c; ++c) {
        if (*c == '\'')
            std::fputs("'\\''", stdout);
        else
            std::putchar(*c);
    }
}

}  // namespace

// len_ starts at the text already held, so appends continue after it; text that reaches cap is cut
// to cap - 1 bytes, which needs cap of at least 1.
TextBuffer::TextBuffer(char *data, std::size_t cap)
    : data_(data), cap_(cap), len_(std::strlen(data))
{
    if (len_ >= cap_) {
        len_ = cap_ - 1;
        data_[len_] = '\0';
    }
}

void TextBuffer::assign(const char *text)
{
    len_ = 0;
    data_[0] = '\0';
    append(text);
}

void TextBuffer::append(const char *text)
{
    std::size_t n = std::strlen(text);
    // len_ never exceeds cap_ - 1, so this cannot underflow: with cap 8 and len 5, appending "xyz"
    // adds only "xy".
    if (n > cap_ - 1 - len_) n = cap_ - 1 - len_;
    std::memcpy(data_ + len_, text, n);
    len_ += n;
    data_[len_] = '\0';
}

void print_show_line(const char *name, const uci_option *option)
{
    std::printf("'%s'=", name);
    if (!option) {
        std::putchar('\n');
        return;
    }
    switch (uci_access::option_type(option)) {
        case UCI_TYPE_STRING:
            std::printf("'%s'\n", uci_access::option_string(option));
            return;
        case UCI_TYPE_LIST:
            uci_access::for_each_item(option, [name](const char *element, std::size_t i) {
                std::printf("'%s'", i == 0 ? "" : " ");
                if (!has_whitespace(element)) {
                    std::printf("'%s'", element);
                } else {
                    std::printf("'%s'='", name);
                    print_quoted(element);
                    std::putchar('\'');
                }
            });
            std::putchar('\n');
            return;
        default:
            std::puts("<unknown>");
            return;
    }
}

void build_value_text(const uci_option *option, TextBuffer &out)
{
    if (!option) {
        out.assign(" ");
        return;
    }
    switch (uci_access::option_type(option)) {
        case UCI_TYPE_STRING:
            out.assign(uci_access::option_string(option));
            return;
        case UCI_TYPE_LIST:
            // Lists append to what out already holds: after " ", the elements a, 'b c' and d give
            // " a  d".
            uci_access::for_each_item(option, [&out](const char *element, std::size_t i) {
                out.append(i == 0 ? "" : " ");
                if (!has_whitespace(element)) out.append(element);
            });
            return;
        default:
            return;
    }
}

}  // namespace nvtrans
