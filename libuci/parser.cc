/*
 * Builds a package tree from UCI text. The lexer hands over one statement of words at a time, and
 * each is dispatched on its first word. A config statement sets the current section that the
 * following option and list statements fill. OptionIndex finds an option of that section already
 * read, so a repeat replaces or extends it instead of adding a second one. Reading stops at the
 * first error.
 */
#include "parser.h"

#include "lexer.h"
#include "option_index.h"

#include <string_view>

namespace uci {
namespace {

class Parser {
public:
    Parser(std::string_view text, uci_package &pkg, ParseError &err, std::string *declared)
        : lex_(text), pkg_(pkg), err_(err), declared_(declared)
    {
        // Options already in pkg are replaced like any read earlier.
        for (auto &s : pkg_.sections)
            options_.add_section(s);
    }

    bool run()
    {
        std::vector<Word> w;
        for (;;) {
            // The lexer returns only non-empty statements, so statement() can always read w[0].
            switch (lex_.next(w)) {
                case Lexer::Result::End:
                    return true;
                case Lexer::Result::Error:
                    return fail(lex_.error(), lex_.error_line(), lex_.error_byte());
                case Lexer::Result::Statement:
                    if (!statement(w)) return false;
            }
        }
    }

private:
    // Returns false so that every check can end with "return fail(...)", using the word's 1-based
    // line and byte.
    bool fail(std::string reason, const Word &at)
    {
        return fail(std::move(reason), at.line, at.byte);
    }
    bool fail(std::string reason, int line, int byte)
    {
        err_.reason = std::move(reason);
        err_.line = line;
        err_.byte = byte;
        return false;
    }

    bool statement(const std::vector<Word> &w)
    {
        std::string_view cmd = w[0].text();
        if (cmd == "option") return option(w, false);
        if (cmd == "list") return option(w, true);
        if (cmd == "config") return config(w);
        if (cmd == "package") return package(w);
        return fail("invalid command", w[0]);
    }

    bool package(const std::vector<Word> &w)
    {
        if (w.size() != 2)
            return fail(w.size() < 2 ? "missing package name" : "too many arguments", w[0]);
        if (!valid_package_name(w[1].text())) return fail("invalid package name", w[1]);
        // A later package statement overwrites the name an earlier one gave.
        if (declared_) *declared_ = w[1].text();
        return true;
    }

    bool config(const std::vector<Word> &w)
    {
        if (w.size() < 2) return fail("missing section type", w[0]);
        // The first extra word is the one reported: "config t n extra" reports byte 12.
        if (w.size() > 3) return fail("too many arguments", w[3]);
        if (!valid_type(w[1].text())) return fail("invalid character in type field", w[1]);
        if (w.size() == 2) {
            // Each unnamed config opens a new section; only named sections can be continued.
            section_ = &append_section(pkg_, w[1].text(), "", true);
            return true;
        }
        std::string_view name = w[2].text();
        if (!valid_name(name)) return fail("invalid character in name field", w[2]);
        // A repeated named section continues the earlier one.
        section_ = find_section(pkg_, name);
        // The later type wins: "config t n" followed by "config u n" leaves one section n of type
        // u.
        if (section_)
            section_->type = w[1].text();
        else
            section_ = &append_section(pkg_, w[1].text(), name, false);
        return true;
    }

    bool option(const std::vector<Word> &w, bool list)
    {
        if (!section_) return fail("option/list command found before the first section", w[0]);
        if (w.size() < 3) return fail(w.size() < 2 ? "missing option name" : "missing value", w[0]);
        if (w.size() > 3) return fail("too many arguments", w[3]);
        // The name is checked before the empty-value test, so "option o.x ''" is still an error.
        if (!valid_name(w[1].text())) return fail("invalid character in name field", w[1]);
        std::string_view name = w[1].text();
        // An option with an empty value is no option (an empty list item is).
        if (!list && w[2].text().empty()) return true;
        // o is null when the name is new to this section. The call below then creates the option,
        // which the index must learn of so that later repeats find it.
        uci_option *o = options_.find(*section_, name);
        uci_option &set = list ? add_list_item(*section_, o, name, w[2].text())
                               : set_option(*section_, o, name, w[2].text());
        if (!o) options_.added(set);
        return true;
    }

    Lexer lex_;
    uci_package &pkg_;
    ParseError &err_;
    std::string *declared_;
    // This is null until the first config statement, and option and list fail while it is.
    uci_section *section_ = nullptr;
    OptionIndex options_;
};

}  // namespace

bool parse_package(std::string_view text, uci_package &pkg, ParseError &err, std::string *declared)
{
    // The Parser lives only for this call; whatever it read stays in pkg, even when it returns
    // false.
    return Parser(text, pkg, err, declared).run();
}

}  // namespace uci
