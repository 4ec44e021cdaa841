/*
 * Turns staged UCI changes into text and back, and applies them to a loaded tree. parse_changes
 * splits a change file into words with the lexer and passes each single-word line to parse_one.
 * format_change writes the same line back. apply_change looks up the section once and dispatches
 * on the kind to a helper, which edits the tree through tree.h. Each helper returns false, before
 * changing anything, when the change does not fit the tree.
 */
#include "change.h"

#include "lexer.h"
#include "tree.h"
#include "writer.h"

#include <algorithm>
#include <charconv>

namespace uci {
namespace {

// The two tables are parallel: character i is the prefix of kind i. Set has no entry, since a
// plain line carries no prefix.
constexpr std::string_view kPrefixes = "-+|~@^";
constexpr ChangeKind kPrefixKinds[] = {ChangeKind::Delete,  ChangeKind::Add,
                                       ChangeKind::ListAdd, ChangeKind::ListDel,
                                       ChangeKind::Rename,  ChangeKind::Reorder};

// Returns 0 for Set, so format_change writes no prefix for it.
char prefix_of(ChangeKind k)
{
    for (size_t i = 0; i < kPrefixes.size(); ++i)
        if (kPrefixKinds[i] == k) return kPrefixes[i];
    return 0;
}

// The whole string must be a number. For "3x", ptr stops before the end and the parse fails; a
// value that overflows long sets ec and fails too.
bool parse_long(std::string_view s, long &out)
{
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One word "[prefix]pkg.sec[.opt][=value]" into a change of package pkg.
bool parse_one(std::string_view pkg, std::string_view word, Change &c)
{
    // Starts from a default Set change, so no field survives from the previous word.
    c = Change{};
    if (!word.empty() && kPrefixes.find(word[0]) != std::string_view::npos) {
        c.kind = kPrefixKinds[kPrefixes.find(word[0])];
        word.remove_prefix(1);
    }
    size_t eq = word.find('=');
    std::string_view path = word.substr(0, eq);
    bool has_value = eq != std::string_view::npos;
    if (has_value) c.value = word.substr(eq + 1);
    // Only a Delete may omit "=value". "-wireless.s" deletes section s, while "wireless.s" without
    // a value is rejected.
    if (!has_value && c.kind != ChangeKind::Delete) return false;

    size_t d1 = path.find('.');
    // The package part must equal pkg exactly, so a "network.lan..." line in the wireless change
    // file is skipped.
    if (d1 == std::string_view::npos || path.substr(0, d1) != pkg) return false;
    std::string_view rest = path.substr(d1 + 1);
    size_t d2 = rest.find('.');
    c.section = rest.substr(0, d2);
    if (d2 != std::string_view::npos) c.option = rest.substr(d2 + 1);
    if (!valid_name(c.section) || (d2 != std::string_view::npos && !valid_name(c.option)))
        return false;
    // List changes must name an option; Add and Reorder must name only a section.
    bool needs_option = c.kind == ChangeKind::ListAdd || c.kind == ChangeKind::ListDel;
    bool no_option = c.kind == ChangeKind::Add || c.kind == ChangeKind::Reorder;
    if ((needs_option && c.option.empty()) || (no_option && !c.option.empty())) return false;
    return true;
}

bool apply_set(uci_package &pkg, uci_section *sec, const Change &c)
{
    if (!c.option.empty()) {
        if (!sec || !valid_name(c.option)) return false;
        if (c.value.empty()) {  // an empty value removes the option
            if (uci_option *o = find_option(*sec, c.option)) remove_option(*o);
            return true;
        }
        set_option(*sec, c.option, c.value);
        return true;
    }
    // Without an option, the value is a section type: an existing section takes it as its new
    // type, and a missing one is appended as a named, non-anonymous section.
    if (!valid_type(c.value)) return false;
    if (sec)
        sec->type = c.value;
    else if (valid_name(c.section))
        append_section(pkg, c.value, c.section, false);
    else
        return false;
    return true;
}

bool apply_delete(uci_section *sec, const Change &c)
{
    if (!sec) return false;
    if (c.option.empty()) {
        remove_section(*sec);
        return true;
    }
    uci_option *o = find_option(*sec, c.option);
    if (!o) return false;
    remove_option(*o);
    return true;
}

bool apply_list_del(uci_section *sec, const Change &c)
{
    // A string option counts as a one-item list and goes only when its value matches. In a real
    // list, every item equal to the value is erased, and a list left empty removes the option.
    uci_option *o = sec ? find_option(*sec, c.option) : nullptr;
    if (!o) return false;
    if (o->type == UCI_TYPE_STRING) {
        if (o->value == c.value) remove_option(*o);
        return true;
    }
    std::erase(o->items, c.value);
    if (o->items.empty()) remove_option(*o);
    return true;
}

bool apply_rename(uci_package &pkg, uci_section *sec, const Change &c)
{
    // The new name may not belong to another section or option, but renaming to the current name
    // succeeds. A renamed section stops being anonymous.
    if (!sec || !valid_name(c.value)) return false;
    if (c.option.empty()) {
        uci_section *other = find_section(pkg, c.value);
        if (other && other != sec) return false;
        sec->name = c.value;
        sec->anonymous = false;
        return true;
    }
    uci_option *o = find_option(*sec, c.option);
    uci_option *other = find_option(*sec, c.value);
    if (!o || (other && other != o)) return false;
    o->name = c.value;
    return true;
}

}  // namespace

// For package "wireless", a Delete of section s, option o gives "-wireless.s.o\n". Every other
// kind appends '=' and the value quoted by append_quoted.
std::string format_change(std::string_view pkg, const Change &c)
{
    std::string out;
    if (char p = prefix_of(c.kind)) out.push_back(p);
    out.append(pkg).append(".").append(c.section);
    if (!c.option.empty()) out.append(".").append(c.option);
    if (c.kind != ChangeKind::Delete) {
        out.push_back('=');
        append_quoted(out, c.value);
    }
    out.push_back('\n');
    return out;
}

std::vector<Change> parse_changes(std::string_view pkg, std::string_view text)
{
    std::vector<Change> out;
    Lexer lex(text);
    std::vector<Word> words;
    for (;;) {
        Lexer::Result r = lex.next(words);
        if (r == Lexer::Result::End) break;
        // A lexer error drops the rest of its line only. Lines with more or fewer than one word
        // are dropped silently.
        if (r == Lexer::Result::Error) {
            lex.skip_line();
            continue;
        }
        Change c;
        if (words.size() == 1 && parse_one(pkg, words[0].text(), c)) out.push_back(std::move(c));
    }
    return out;
}

bool apply_change(uci_package &pkg, const Change &c)
{
    // An oversized value is refused before any lookup. sec may be null, and each helper checks
    // that itself.
    if (c.value.size() > kMaxValue) return false;
    uci_section *sec = find_section(pkg, c.section);
    switch (c.kind) {
        case ChangeKind::Set:
            return apply_set(pkg, sec, c);
        case ChangeKind::Delete:
            return apply_delete(sec, c);
        case ChangeKind::Add:
            // Add creates an anonymous section only under a name that is still free.
            if (sec || !valid_name(c.section) || !valid_type(c.value)) return false;
            append_section(pkg, c.value, c.section, true);
            return true;
        case ChangeKind::ListAdd:
            if (!sec || !valid_name(c.option)) return false;
            add_list_item(*sec, c.option, c.value);
            return true;
        case ChangeKind::ListDel:
            return apply_list_del(sec, c);
        case ChangeKind::Rename:
            return apply_rename(pkg, sec, c);
        case ChangeKind::Reorder: {
            long pos = 0;
            // The position must be a whole long; "2" moves the section to position 2, as
            // move_section counts it.
            if (!sec || !parse_long(c.value, pos)) return false;
            move_section(*sec, pos);
            return true;
        }
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

}  // namespace uci
