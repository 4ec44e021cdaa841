#include "lexer.h"

#include <cstring>

namespace uci {
namespace {

// Character classes for the scanning loops: a table lookup per byte.
struct CharSet {
    bool member[256] = {};
    constexpr CharSet(std::string_view chars)
    {
        for (char c : chars)
            member[static_cast<unsigned char>(c)] = true;
    }
};

constexpr CharSet kWordStops(std::string_view(" \t\r\n#'\"\\\0", 9));
constexpr CharSet kSingleStops(std::string_view("'\n\0", 3));
constexpr CharSet kDoubleStops(std::string_view("\"\n\0\\", 4));
constexpr CharSet kBlanks(std::string_view(" \t\r", 3));
// What may follow a word of the common forms without joining it.
constexpr CharSet kWordEnds(std::string_view(" \t\r\n#", 5));

// The first stop at or after pos, or text.size(). Four bytes a round while
// they are there: one bound check per four tests.
size_t scan(std::string_view text, size_t pos, const CharSet &stops)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    auto stop = [&](size_t i) { return stops.member[p[i]]; };
    for (; pos + 4 <= size; pos += 4) {
        if (stop(pos)) return pos;
        if (stop(pos + 1)) return pos + 1;
        if (stop(pos + 2)) return pos + 2;
        if (stop(pos + 3)) return pos + 3;
    }
    while (pos < size && !stop(pos))
        ++pos;
    return pos;
}

}  // namespace

void Lexer::newline(size_t at)
{
    ++line_;
    line_start_ = at + 1;
}

bool Lexer::fail(const char *why)
{
    error_ = why;
    error_line_ = line_;
    error_byte_ = static_cast<int>(pos_ - line_start_) + 1;
    return false;
}

void Lexer::skip_line()
{
    while (pos_ < text_.size() && text_[pos_] != '\n')
        ++pos_;
    if (pos_ < text_.size()) {
        newline(pos_);
        ++pos_;
    }
}

// Reads up to the closing quote; pos_ is just after the opening one.
bool Lexer::quoted(char quote, std::string &out)
{
    // An unterminated quote is reported where it opened.
    const int open_line = line_;
    const int open_byte = static_cast<int>(pos_ - line_start_);
    // Stops at the characters that need a look: the quote, NUL, newline and
    // (in double quotes) backslash; runs between them are copied at once.
    const CharSet &stops = quote == '"' ? kDoubleStops : kSingleStops;
    while (pos_ < text_.size()) {
        size_t end = scan(text_, pos_, stops);
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ - line_start_ > kMaxLine) return fail("line too long");
        if (pos_ >= text_.size()) break;
        char c = text_[pos_];
        if (c == quote) {
            ++pos_;
            return true;
        }
        if (c == '\0') return fail("invalid character");
        if (c == '\n') {
            newline(pos_);
            out.push_back(c);
            ++pos_;
            continue;
        }
        // A backslash inside double quotes: before a line end both go, before
        // any other character it stands for that character ("a\'b" is a'b).
        if (pos_ + 1 >= text_.size()) {
            ++pos_;
            break;
        }
        char n = text_[pos_ + 1];
        if (n == '\n') {
            pos_ += 2;
            newline(pos_ - 1);
        } else if (n == '\0') {
            ++pos_;
            return fail("invalid character");
        } else {
            pos_ += 2;
            out.push_back(n);
        }
    }
    fail(quote == '"' ? "unterminated \"" : "unterminated '");
    error_line_ = open_line;
    error_byte_ = open_byte;
    return false;
}

// The common forms, name and 'value' on one line, taken without copying.
bool Lexer::read_simple_word(Word &w)
{
    size_t begin = pos_, end, after;
    if (text_[pos_] == '\'') {
        begin = pos_ + 1;
        end = scan(text_, begin, kSingleStops);
        if (end >= text_.size() || text_[end] != '\'') return false;
        after = end + 1;
    } else {
        end = after = scan(text_, pos_, kWordStops);
    }
    if (after < text_.size()) {
        char t = text_[after];
        if (t != ' ' && t != '\t' && t != '\r' && t != '\n' && t != '#') return false;
    }
    if (after - line_start_ > kMaxLine) return false;  // the full reader reports it
    w.owned = false;
    w.ptr = text_.data() + begin;
    w.len = end - begin;
    pos_ = after;
    return true;
}

bool Lexer::read_word(Word &w)
{
    w.line = line_;
    w.byte = static_cast<int>(pos_ - line_start_) + 1;
    if (read_simple_word(w)) return true;
    w.owned = true;
    w.storage.clear();
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
            case '\n':
            case '#':
                return true;
            case '\'':
            case '"':
                ++pos_;
                if (!quoted(c, w.storage)) return false;
                break;
            case '\\':
                if (pos_ + 1 >= text_.size()) {
                    ++pos_;
                } else if (text_[pos_ + 1] == '\n') {
                    pos_ += 2;
                    newline(pos_ - 1);
                } else if (text_[pos_ + 1] == '\0') {
                    ++pos_;
                    return fail("invalid character");  // no escape lets a NUL in
                } else {
                    w.storage.push_back(text_[pos_ + 1]);
                    pos_ += 2;
                }
                break;
            case '\0':
                return fail("invalid character");
            default: {
                // A run of plain characters is copied at once.
                size_t end = scan(text_, pos_, kWordStops);
                w.storage.append(text_.substr(pos_, end - pos_));
                pos_ = end;
            }
        }
        if (pos_ - line_start_ > kMaxLine) return fail("line too long");
    }
    return true;
}

// One whole line of the common forms (blank-separated plain words and
// 'quoted' words without escapes, perhaps a comment) in one pass without
// copies. Any other line leaves the lexer as it was and returns false.
bool Lexer::simple_line(std::vector<Word> &words, size_t &n)
{
    const char *t = text_.data();
    const size_t size = text_.size();
    size_t p = pos_;
    size_t count = 0;
    for (;;) {
        while (p < size && kBlanks.member[static_cast<unsigned char>(t[p])])
            ++p;
        if (p >= size) return false;  // a last line without newline
        if (t[p] == '\n') break;
        if (t[p] == '#') {
            const void *nl = std::memchr(t + p, '\n', size - p);
            if (!nl) return false;
            p = static_cast<size_t>(static_cast<const char *>(nl) - t);
            break;
        }
        size_t begin = p, end, after;
        if (t[p] == '\'') {
            begin = p + 1;
            end = scan(text_, begin, kSingleStops);
            if (end >= size || t[end] != '\'') return false;
            after = end + 1;
        } else {
            end = after = scan(text_, p, kWordStops);
        }
        // Also turns away '"', '\\' and NUL, where a plain word stops at once.
        if (after >= size || !kWordEnds.member[static_cast<unsigned char>(t[after])]) return false;
        if (count == words.size()) words.emplace_back();
        Word &w = words[count++];
        w.owned = false;
        w.ptr = t + begin;
        w.len = end - begin;
        w.line = line_;
        w.byte = static_cast<int>(p - line_start_) + 1;
        p = after;
    }
    // p is at the newline; a longer line gets its error from the general way.
    if (p - line_start_ > kMaxLine) return false;
    newline(p);
    pos_ = p + 1;
    n = count;
    return true;
}

Lexer::Result Lexer::next(std::vector<Word> &words)
{
    // Words (and their strings' storage) are reused from the last statement.
    size_t n = 0;
    auto done = [&](Result r) {
        words.resize(n);
        return r;
    };
    // Lines of the common forms are taken whole; the first other line (and
    // the rest of its statement) is read the general way below.
    while (fast_lines_ && pos_ < text_.size() && simple_line(words, n))
        if (n) return done(Result::Statement);
    while (pos_ < text_.size()) {
        if (pos_ - line_start_ > kMaxLine) return fail("line too long"), done(Result::Error);
        char c = text_[pos_];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
        } else if (c == '\n') {
            newline(pos_);
            ++pos_;
            if (n) return done(Result::Statement);
        } else if (c == '#') {
            while (pos_ < text_.size() && text_[pos_] != '\n') {
                ++pos_;
                if (pos_ - line_start_ > kMaxLine)
                    return fail("line too long"), done(Result::Error);
            }
        } else if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            pos_ += 2;
            newline(pos_ - 1);
        } else {
            if (n == words.size()) words.emplace_back();
            Word &w = words[n++];
            if (!read_word(w)) return done(Result::Error);
        }
    }
    return done(n ? Result::Statement : Result::End);
}

}  // namespace uci
