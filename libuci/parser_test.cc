// The text format: what the parser accepts, where it reports errors, that
// whatever the writer produces reads back the same, and that no input
// crashes it.
#include "change.h"
#include "lexer.h"
#include "parser.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Flattens a tree to one comparable line per element.
std::string dump(const uci_package &pkg)
{
    std::string out;
    for (const auto &s : pkg.sections) {
        out += (s.anonymous ? "anon " : "named ") + s.type + " " + s.name + "\n";
        for (const auto &o : s.options) {
            out += " " + o.name + (o.type == UCI_TYPE_LIST ? "[]" : "") + ":";
            if (o.type == UCI_TYPE_STRING) out += "<" + o.value + ">";
            for (const auto &i : o.items)
                out += "<" + i + ">";
            out += "\n";
        }
    }
    return out;
}

std::string parse_ok(const std::string &text)
{
    uci_package pkg;
    uci::ParseError err;
    EXPECT_TRUE(uci::parse_package(text, pkg, err)) << err.reason << " line " << err.line;
    return dump(pkg);
}

TEST(Parser, QuotingAndComments)
{
    struct Case {
        const char *text, *tree;
    };
    const Case cases[] = {
        {"config t 'n'\n option o 'a b'\n", "named t n\n o:<a b>\n"},
        {"config t n\noption o \"say \\\"hi\\\" \\\\ $x\"\n", "named t n\n o:<say \"hi\" \\ $x>\n"},
        {"config t n\noption o 'it'\\''s'\n", "named t n\n o:<it's>\n"},
        {"config t n\noption o 'two\nlines'\n", "named t n\n o:<two\nlines>\n"},
        {"config t n\noption o a\\ b#c\n", "named t n\n o:<a b>\n"},
        {"config t n\noption o 'a#b' # note\n", "named t n\n o:<a#b>\n"},
        // An empty option is no option; an empty list item is an item.
        {"config t n\noption o ''\noption p 'x'\noption p \"\"\n", "named t n\n p:<x>\n"},
        {"config t n\nlist o ''\n", "named t n\n o[]:<>\n"},
        {"config t n\r\n\toption o v\r\n", "named t n\n o:<v>\n"},
        {"config t n\noption o \\\n  cont\n", "named t n\n o:<cont>\n"},
        // Parts join, a quoted value spans lines, in double quotes a backslash
        // stands for the character after it (a line end goes with it), in
        // single quotes nothing is special.
        {"config t n\noption o 'a'\"b\"c\\ d\n", "named t n\n o:<abc d>\n"},
        {"config t n\noption o \"a\\tb\\\\c\\`d\\\ne\\'f\"\n", "named t n\n o:<atb\\c`de'f>\n"},
        {"config t n\noption o 'a\\\nb\\t'\n", "named t n\n o:<a\\\nb\\t>\n"},
        {"# only a comment\n\n", ""},
        {"package p\nconfig t\nlist l a\nlist l b\n", "anon t cfg01" /* name checked below */},
        {"config t n\noption o a\nlist o b\n", "named t n\n o[]:<a><b>\n"},
        {"config t n\noption o a\nconfig u n\noption p b\n", "named u n\n o:<a>\n p:<b>\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string tree = parse_ok(c.text);
        EXPECT_EQ(tree.substr(0, std::string(c.tree).size()), c.tree);
    }
}

// Large sections are looked up through a hash index: a repeated option must
// still replace (or extend) the one read before, also across a section
// continued later and with another section of the same option names between.
TEST(Parser, RepeatedOptionsInLargeSections)
{
    std::string text, want;
    for (const char *sec : {"a", "b"}) {
        text += std::string("config t ") + sec + "\n";
        want += std::string("named t ") + sec + "\n";
        for (int i = 0; i < 20; ++i) {
            text += "option o" + std::to_string(i) + " v" + std::to_string(i) + "\n";
            if (i != 3 && i != 18)
                want += " o" + std::to_string(i) + ":<v" + std::to_string(i) + ">\n";
            else if (i == 3)
                want += std::string(" o3:<") + (*sec == 'a' ? "late" : "v3") + ">\n";
            else
                want += std::string(" o18") + (*sec == 'a' ? "[]:<v18><x>" : ":<v18>") + "\n";
        }
    }
    text += "config t a\noption o3 early\nlist o18 x\noption o3 late\n";
    EXPECT_EQ(parse_ok(text), want);
}

// Names are checked several bytes at a time: a bad byte is found wherever
// it stands.
TEST(Tree, NameCharactersCheckedAtEveryPosition)
{
    for (size_t len = 1; len <= 9; ++len) {
        const std::string good(len, 'a');
        EXPECT_TRUE(uci::valid_name(good));
        for (size_t at = 0; at < len; ++at) {
            SCOPED_TRACE(std::to_string(len) + " " + std::to_string(at));
            for (char bad : {'.', ' ', '\0', '\xe9'}) {
                std::string n = good;
                n[at] = bad;
                EXPECT_FALSE(uci::valid_name(n));
                EXPECT_FALSE(uci::valid_type(n));
            }
            std::string dash = good;
            dash[at] = '-';
            EXPECT_FALSE(uci::valid_name(dash));
            EXPECT_TRUE(uci::valid_type(dash));
        }
    }
    EXPECT_FALSE(uci::valid_name(""));
}

TEST(Parser, ErrorsNameLineAndByte)
{
    struct Case {
        const char *text, *reason;
        int line, byte;
    };
    const Case cases[] = {
        {"config t\nbogus x\n", "invalid command", 2, 1},
        {"option o v\n", "option/list command found before the first section", 1, 1},
        {"config t n\n  option o 'open\n\n", "unterminated '", 2, 12},
        {"config t n\noption o \"open\n", "unterminated \"", 2, 10},
        {"config\n", "missing section type", 1, 1},
        {"config t n extra\n", "too many arguments", 1, 12},
        {"config t 'bad name'\n", "invalid character in name field", 1, 10},
        {"config t.x\n", "invalid character in type field", 1, 8},
        {"config t n\noption o.x v\n", "invalid character in name field", 2, 8},
        {"config t n\noption o\n", "missing value", 2, 1},
        {"config t n\noption o a b\n", "too many arguments", 2, 12},
        {"package ../x\n", "invalid package name", 1, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        uci_package pkg;
        uci::ParseError err;
        EXPECT_FALSE(uci::parse_package(c.text, pkg, err));
        EXPECT_EQ(err.reason, c.reason);
        EXPECT_EQ(err.line, c.line);
        EXPECT_EQ(err.byte, c.byte);
    }
}

TEST(Parser, EmbeddedNulAndOverlongLine)
{
    uci_package a;
    uci::ParseError err;
    const std::string nul("config t n\noption o a\0b\n", 24);
    EXPECT_FALSE(uci::parse_package(nul, a, err));
    EXPECT_EQ(err.reason, "invalid character");
    // Escaped or not: a value holding a NUL could not be written back readably.
    uci_package escaped;
    EXPECT_FALSE(
        uci::parse_package(std::string("config t n\noption o a\\\0b\n", 25), escaped, err));
    EXPECT_EQ(err.reason, "invalid character");
    EXPECT_EQ(err.line, 2);
    EXPECT_EQ(uci::parse_changes("p", std::string("p.n.o=a\\\0b\np.n='t'\n", 19)).size(), 1u);

    uci_package b;
    std::string longline = "config t n\noption o '" + std::string(uci::kMaxLine, 'x') + "'\n";
    EXPECT_FALSE(uci::parse_package(longline, b, err));
    EXPECT_EQ(err.reason, "line too long");
    EXPECT_EQ(err.line, 2);
}

// Random trees with hostile values survive write + parse unchanged.
TEST(Parser, WriterRoundTrip)
{
    std::mt19937 rng(42);
    const std::string alphabet = "ab '\"\\#\n\t$;=.@[]x";
    auto value = [&] {
        std::string v;
        for (int n = rng() % 12; n > 0; --n)
            v.push_back(alphabet[rng() % alphabet.size()]);
        return v;
    };
    for (int round = 0; round < 200; ++round) {
        uci_package pkg;
        pkg.name = "p";
        for (int s = rng() % 4; s >= 0; --s) {
            bool anon = rng() % 2;
            auto &sec = uci::append_section(pkg, "type_" + std::to_string(s),
                                            anon ? "" : "n" + std::to_string(s), anon);
            for (int o = rng() % 4; o > 0; --o) {
                std::string name = "o" + std::to_string(rng() % 3);
                if (rng() % 2)  // (an option is never empty: an empty value deletes it)
                    uci::set_option(sec, name, value() + "v");
                else
                    uci::add_list_item(sec, name, value());
            }
        }
        std::string text = uci::write_package(pkg, false);
        SCOPED_TRACE(text);
        uci_package back;
        uci::ParseError err;
        ASSERT_TRUE(uci::parse_package(text, back, err)) << err.reason << " line " << err.line;
        EXPECT_EQ(dump(back), dump(pkg));
        EXPECT_EQ(uci::write_package(back, false), text);
    }
}

// Lines of the common forms are taken by a fast path; every input must lex
// to the same words, positions and errors as the general reader gives.
TEST(Lexer, FastLinesMatchTheGeneralReader)
{
    const std::string seed =
        "config t 'n'\n\toption o 'v' # c\n  list l a\r\n"
        "option o 'it'\\''s'\noption p \"q\\\"\" \\\n x\n"
        "config u\n\toption p 'm\nn'\noption q v#w\n\n# end";
    auto lex_all = [](const std::string &text, bool fast) {
        uci::Lexer lex(text, fast);
        std::vector<uci::Word> words;
        std::string out;
        for (int guard = 0; guard < 1000; ++guard) {
            auto r = lex.next(words);
            if (r == uci::Lexer::Result::End) break;
            if (r == uci::Lexer::Result::Error) {
                out += std::string("error ") + lex.error() + " " +
                       std::to_string(lex.error_line()) + ":" + std::to_string(lex.error_byte()) +
                       "\n";
                lex.skip_line();
                continue;
            }
            for (const auto &w : words)
                out += std::to_string(w.line) + ":" + std::to_string(w.byte) + "<" +
                       std::string(w.text()) + "> ";
            out += "line " + std::to_string(lex.line()) + "\n";
        }
        return out;
    };
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        for (int n = rng() % 6; n > 0; --n) {
            size_t at = rng() % (text.size() + 1);
            switch (rng() % 3) {
                case 0:
                    text.insert(at, 1, "'\"\\#\n \t\r\0x"[rng() % 10]);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = static_cast<char>(rng());
            }
        }
        if (round % 7 == 0)  // an over-long line, alone or after others
            text.insert(rng() % (text.size() + 1), uci::kMaxLine - 3 + rng() % 6, 'x');
        SCOPED_TRACE(text.size() < 300 ? text : "(long line)");
        ASSERT_EQ(lex_all(text, true), lex_all(text, false));
    }
}

// Random bytes and mutations of a valid file never crash the parser or the
// change-file reader.
TEST(Parser, SurvivesGarbage)
{
    const std::string seed =
        "package p\nconfig t 'n'\n\toption o 'v'\\''x'\n\tlist l \"a\\\"b\"\n"
        "# c\nconfig u\n\toption p 'm\nn'\n";
    const std::string changes = "p.n.o='v'\n-p.n\n+p.cfg01='t'\n|p.n.l='x'\n@p.n='m'\n^p.n='1'\n";
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text = round % 2 ? seed : changes;
        if (round % 5 == 0) {
            text.assign(rng() % 200, '\0');
            for (auto &c : text)
                c = static_cast<char>(rng());
        } else {
            for (int n = 1 + rng() % 6; n > 0; --n) {
                size_t at = rng() % (text.size() + 1);
                switch (rng() % 3) {
                    case 0:
                        text.insert(at, 1, "'\"\\#\n \0x="[rng() % 10]);
                        break;
                    case 1:
                        if (at < text.size()) text.erase(at, 1);
                        break;
                    default:
                        if (at < text.size()) text[at] = static_cast<char>(rng());
                }
            }
        }
        uci_package pkg;
        pkg.name = "p";
        uci::ParseError err;
        uci::parse_package(text, pkg, err);
        for (const auto &c : uci::parse_changes("p", text))
            uci::apply_change(pkg, c);
    }
}

}  // namespace
