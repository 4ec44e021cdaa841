#include "log_format.h"

#include <stdio.h>
#include <string.h>

namespace webapid {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Appends to a fixed buffer the way snprintf fills it: whatever does not fit
// is dropped, one byte always stays for the NUL.
class LineOut {
public:
    LineOut(char *out, size_t size) : out_(out), room_(size ? size - 1 : 0) {}

    void put(const char *text, size_t len)
    {
        size_t n = len < room_ - used_ ? len : room_ - used_;
        memcpy(out_ + used_, text, n);
        used_ += n;
    }

    // Control characters (request text may hold any byte) are written as "\n",
    // "\r" or "\xHH", so that no argument can end a line or start a forged one.
    void put_escaped(const char *text, size_t len)
    {
        const char *plain = text;
        for (const char *p = text; p < text + len; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != 0x7f) continue;
            put(plain, static_cast<size_t>(p - plain));
            plain = p + 1;
            char esc[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            if (c == '\n' || c == '\r') {
                esc[1] = c == '\n' ? 'n' : 'r';
                put(esc, 2);
            } else {
                put(esc, 4);
            }
        }
        put(plain, static_cast<size_t>(text + len - plain));
    }

    void put_number(long long value)
    {
        char digits[24];
        char *end = digits + sizeof digits, *p = end;
        // Negated as unsigned, so the most negative value needs no special case.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0) *--p = '-';
        put(p, static_cast<size_t>(end - p));
    }

    int finish(size_t size)
    {
        if (size) out_[used_] = '\0';
        return static_cast<int>(used_);
    }

private:
    char *out_;
    size_t room_;
    size_t used_ = 0;
};

// The quick path; -1 (with part of ap consumed) for what it does not know.
int format_simple(char *out, size_t size, const char *fmt, va_list ap)
{
    LineOut line(out, size);
    for (const char *p = fmt; *p;) {
        const char *percent = strchr(p, '%');
        if (!percent) {
            line.put(p, strlen(p));
            break;
        }
        line.put(p, static_cast<size_t>(percent - p));
        p = percent + 1;
        if (*p == '%') {
            line.put("%", 1);
            ++p;
        } else if (*p == 'd') {
            line.put_number(va_arg(ap, int));
            ++p;
        } else if (p[0] == 'l' && p[1] == 'd') {
            line.put_number(va_arg(ap, long));
            p += 2;
        } else if (*p == 's') {
            const char *text = va_arg(ap, const char *);
            if (!text) return -1;
            line.put_escaped(text, strlen(text));
            ++p;
        } else {
            return -1;
        }
    }
    return line.finish(size);
}

}  // namespace

std::string escape_controls(std::string_view text)
{
    std::string out(text.size() * 4 + 1, '\0');
    LineOut line(out.data(), out.size());
    line.put_escaped(text.data(), text.size());
    out.resize(static_cast<size_t>(line.finish(out.size())));
    return out;
}

int log_format(char *out, size_t size, const char *fmt, va_list ap)
{
    va_list again;
    va_copy(again, ap);
    int n = format_simple(out, size, fmt, ap);
    if (n < 0) {
        n = vsnprintf(out, size, fmt, again);
        if (n >= static_cast<int>(size)) n = size ? static_cast<int>(size) - 1 : 0;
    }
    va_end(again);
    return n;
}

}  // namespace webapid
