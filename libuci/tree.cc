/*
 * Checks names against per-byte lookup tables and edits the package tree held in std::pmr lists.
 * Each section and option stores its own list iterator, so it can be removed or moved from its
 * handle alone, with no search. Generated anonymous names combine the package counter with a hash
 * of the type, and retry until the name is unused. Setting a value or adding list items converts
 * an option between string and list in place, so it keeps its position in the section.
 */
#include "tree.h"

#include <algorithm>
#include <cstdint>

namespace uci {
namespace {

// Characters of names, and of types (names plus '-'): a table lookup per
// byte, as every name of a loaded package is checked.
struct NameChars {
    // There is one entry per possible byte value, so any unsigned char can index them; the
    // constexpr constructor fills them at compile time.
    bool name[256] = {};
    bool type[256] = {};
    constexpr NameChars()
    {
        for (int c = 0; c < 256; ++c) {
            name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_';
            type[c] = name[c] || c == '-';
        }
    }
};
constexpr NameChars kNameChars;

bool all_of_chars(std::string_view s, const bool (&allowed)[256])
{
    // An empty name is never valid, whatever the table says.
    if (s.empty()) return false;
    // Bytes are read as unsigned char, so values of 0x80 and up index slots 128 to 255 and never a
    // negative slot.
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    // Four bytes a round, one branch for all four.
    for (; i + 4 <= n; i += 4)
        if (!(allowed[p[i]] & allowed[p[i + 1]] & allowed[p[i + 2]] & allowed[p[i + 3]]))
            return false;
    // This loop covers the last zero to three bytes: for a 6-byte name the rounds check bytes 0 to
    // 3 and this loop checks bytes 4 and 5.
    for (; i < n; ++i)
        if (!allowed[p[i]]) return false;
    return true;
}

// h * 33 + c from 5381 over the type's bytes, low 16 bits: the names the
// platform's store generates, the same on every host.
unsigned type_hash(std::string_view type)
{
    std::uint32_t h = 5381;
    for (unsigned char c : type)
        h = h * 33 + c;
    // The product wraps modulo 2^32, and only the low 16 bits are kept, exactly the four hex
    // digits a generated name carries.
    return h & 0xffffu;
}

}  // namespace

bool same_name(const std::string &a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    // The sizes already match, so counting down stays in range and compares the last byte first.
    for (size_t i = b.size(); i-- > 0;)
        if (a[i] != b[i]) return false;
    return true;
}

bool valid_name(std::string_view s)
{
    return all_of_chars(s, kNameChars.name);
}
bool valid_type(std::string_view s)
{
    return all_of_chars(s, kNameChars.type);
}
bool valid_package_name(std::string_view s)
{
    return all_of_chars(s, kNameChars.type);
}

uci_section *find_section(uci_package &pkg, std::string_view name)
{
    for (auto &s : pkg.sections)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}

uci_section *find_section_by_index(uci_package &pkg, std::string_view type, long index)
{
    // A negative index becomes a forward one by adding the count of matching sections. With three
    // such sections, -1 becomes 2 (the last) and -4 becomes -1, which finds nothing.
    if (index < 0) {
        long n = 0;
        for (const auto &s : pkg.sections)
            n += type.empty() || s.type == type;
        index += n;
        if (index < 0) return nullptr;
    }
    // An empty type counts every section.
    for (auto &s : pkg.sections)
        if ((type.empty() || s.type == type) && index-- == 0) return &s;
    return nullptr;
}

uci_option *find_option(uci_section &sec, std::string_view name)
{
    for (auto &o : sec.options)
        if (same_name(o.name, name)) return &o;
    return nullptr;
}

std::string generate_name(uci_package &pkg, std::string_view type)
{
    static const char kHex[] = "0123456789abcdef";
    unsigned h = type_hash(type);
    for (;;) {
        // "%02x" of the counter (more digits once it passes 0xff), "%04x" of h.
        std::string name = "cfg";
        // The counter is pre-incremented, so a fresh package's first generated name uses 1, and a
        // name that turns out to be taken still uses up its value.
        unsigned n = ++pkg.counter;
        int digits = 2;
        // There are at least two digits, plus one for each further nibble in use: 0x5 gives "05"
        // and 0x100 gives "100".
        while (digits < 8 && (n >> (4 * digits)) != 0)
            ++digits;
        for (int i = digits - 1; i >= 0; --i)
            name.push_back(kHex[(n >> (4 * i)) & 0xf]);
        for (int i = 3; i >= 0; --i)
            name.push_back(kHex[(h >> (4 * i)) & 0xf]);
        // A name can already be held by an explicitly named section, so the loop tries the next
        // counter value until a name is free.
        if (!find_section(pkg, name)) return name;
    }
}

uci_section &append_section(uci_package &pkg, std::string_view type, std::string_view name,
                            bool anonymous)
{
    std::string n;
    // Only an anonymous section with no name gets a generated one; an anonymous section with a
    // given name keeps it.
    if (anonymous && name.empty()) {
        n = generate_name(pkg, type);
    } else {
        // Named sections advance the counter too, so it counts every appended section.
        ++pkg.counter;
        n = name;
    }
    // The section's option list takes the package arena as its memory resource.
    auto &s = pkg.sections.emplace_back(&pkg.nodes);
    s.package = &pkg;
    s.self = std::prev(pkg.sections.end());
    s.name = std::move(n);
    s.type = type;
    s.anonymous = anonymous;
    return s;
}

namespace {

// A string option (a list once its caller says so), built in place.
uci_option &new_option(uci_section &sec, std::string_view name, std::string_view value = {})
{
    auto &o = sec.options.emplace_back(&sec, name, value);
    o.self = std::prev(sec.options.end());
    return o;
}

}  // namespace

uci_option &set_option(uci_section &sec, std::string_view name, std::string_view value)
{
    return set_option(sec, find_option(sec, name), name, value);
}

uci_option &set_option(uci_section &sec, uci_option *o, std::string_view name,
                       std::string_view value)
{
    if (!o) return new_option(sec, name, value);
    // Turning a list back into a string drops all its items; the option keeps its place in the
    // section.
    o->type = UCI_TYPE_STRING;
    o->items.clear();
    o->value = value;
    return *o;
}

uci_option &add_list_item(uci_section &sec, std::string_view name, std::string_view item)
{
    return add_list_item(sec, find_option(sec, name), name, item);
}

uci_option &add_list_item(uci_section &sec, uci_option *o, std::string_view name,
                          std::string_view item)
{
    if (!o) {
        o = &new_option(sec, name);
        o->type = UCI_TYPE_LIST;
    } else if (o->type == UCI_TYPE_STRING) {
        // For example, the string option "a" given item "b" becomes the list ["a", "b"].
        o->type = UCI_TYPE_LIST;
        o->items.push_back(std::move(o->value));
        o->value.clear();
    }
    o->items.emplace_back(item);
    return *o;
}

void remove_option(uci_option &opt)
{
    opt.section->options.erase(opt.self);
}

void remove_section(uci_section &sec)
{
    sec.package->sections.erase(sec.self);
}

void move_section(uci_section &sec, long pos)
{
    auto &list = sec.package->sections;
    long n = static_cast<long>(list.size());
    // pos is clamped to the range 0 to size-1. The section is itself in the list, so the size is
    // at least one.
    pos = std::clamp(pos, 0L, n - 1);
    auto it = list.begin();
    // Position among the other sections, so erase-then-insert semantics.
    for (long i = 0; i < pos && it != list.end(); ++it) {
        // The moved section is skipped while counting, so pos counts only the other sections.
        if (it == sec.self) continue;
        ++i;
    }
    // If the walk stops on the section itself, it already sits at pos; stepping past it keeps the
    // section from being spliced before itself.
    if (it == sec.self) ++it;
    // Trace for A, B, C with A moved to 2: the walk skips A, counts B and C and ends at end(),
    // giving B, C, A.
    list.splice(it, list, sec.self);
}

}  // namespace uci
