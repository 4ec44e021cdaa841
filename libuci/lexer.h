// Splits UCI text into statements of words, quoted as in the shell: blanks
// separate words, an unquoted newline ends a statement, an unquoted '#'
// starts a comment, quoted and unquoted parts of a word join, single quotes
// take everything literally, a backslash escapes any character in a bare
// word but only \ " $ ` in double quotes, a backslash before a newline
// continues the line, and quoted text may span lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace uci {

// Longest value a set accepts, and the longest physical line a file may
// hold: a value written with every quote escaped ("'\''") plus its keyword
// and name still fits, so whatever we write we can read back.
inline constexpr size_t kMaxValue = 16384;
inline constexpr size_t kMaxLine = 4 * kMaxValue + 1024;

struct Word {
    // The word's text: a plain word or a simple single-quoted one points
    // into the lexed text (no copy); anything with escapes is built in
    // storage.
    std::string_view text() const
    {
        return owned ? std::string_view(storage) : std::string_view(ptr, len);
    }
    const char *ptr = nullptr;
    size_t len = 0;
    bool owned = false;
    std::string storage;
    int line = 0;  // 1-based, where the word starts
    int byte = 0;  // 1-based within that line
};

class Lexer {
public:
    enum class Result { Statement, End, Error };

    // fast_lines=false reads every line the general way; the result is the
    // same (tests compare the two).
    explicit Lexer(std::string_view text, bool fast_lines = true)
        : text_(text), fast_lines_(fast_lines)
    {}

    // Reads the next non-empty statement into words.
    Result next(std::vector<Word> &words);

    // Where the last error happened and why.
    const char *error() const { return error_; }
    int error_line() const { return error_line_; }
    int error_byte() const { return error_byte_; }
    // Line of the lexer's position (after a statement: the following line).
    int line() const { return line_; }
    // Skips to the start of the next line (used to resync after an error).
    void skip_line();

private:
    // The fast path: one whole line of the common forms, see lexer.cc.
    bool simple_line(std::vector<Word> &words, size_t &n);
    bool read_word(Word &w);
    bool read_simple_word(Word &w);
    bool quoted(char quote, std::string &out);
    void newline(size_t at);
    bool fail(const char *why);

    std::string_view text_;
    bool fast_lines_ = true;
    size_t pos_ = 0;
    size_t line_start_ = 0;
    int line_ = 1;
    const char *error_ = "";
    int error_line_ = 0;
    int error_byte_ = 0;
};

}  // namespace uci
