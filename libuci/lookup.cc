/*
 * Turns a reference string into a uci_ptr. parse_reference cuts the caller's buffer in place into
 * package, section, option and value. lookup then loads the package and resolves the section, by
 * name or, with extended syntax, by type and position, and then the option. The package, option
 * and value pointers left in uci_ptr point into that buffer, so it must outlive the result.
 */
#include "lookup.h"

#include "context.h"

#include <charconv>
#include <cstring>

namespace uci {
namespace {

bool parse_index_form(std::string_view s, Reference &ref)
{
    // "@type[N]"; "@[N]" counts sections of every type, N may have a sign.
    if (s.size() < 3 || s.front() != '@' || s.back() != ']') return false;
    size_t open = s.find('[');
    if (open == std::string_view::npos) return false;
    // The first '[' ends the type. "@[2]" gives an empty type; "@wifi[-1]" gives type "wifi" and
    // index -1.
    ref.type = s.substr(1, open - 1);
    std::string_view num = s.substr(open + 1, s.size() - open - 2);
    // std::from_chars takes no leading '+', so one is dropped. "+-1" keeps it and then fails to
    // parse.
    if (num.size() > 1 && num[0] == '+' && num[1] != '-') num.remove_prefix(1);
    auto r = std::from_chars(num.data(), num.data() + num.size(), ref.index);
    // All of N must be consumed, so "@t[]" and "@t[1x]" are rejected.
    if (num.empty() || r.ec != std::errc() || r.ptr != num.data() + num.size()) return false;
    ref.by_index = true;
    return ref.type.empty() || valid_type(ref.type);
}

}  // namespace

int parse_reference(char *str, bool extended, Reference &ref)
{
    ref = Reference{};
    if (!str) return UCI_ERR_INVAL;
    // The value is cut off first, at the first '=', so it may itself hold dots and further '=':
    // "p.s.o=a.b=c" gives the value "a.b=c".
    if (char *eq = std::strchr(str, '=')) {
        *eq = '\0';
        ref.value = eq + 1;
    }
    char *parts[3] = {str, nullptr, nullptr};
    int n = 1;
    // Each dot becomes a terminator. "p.s" leaves option null, while "p.s." gives an empty option
    // name, which fails below.
    for (char *p = str; *p; ++p) {
        if (*p != '.') continue;
        if (n == 3) return UCI_ERR_PARSE;  // more parts than package.section.option
        *p = '\0';
        parts[n++] = p + 1;
    }
    ref.package = parts[0];
    ref.section = parts[1];
    ref.option = parts[2];
    // A missing package or option name, or an option name of other
    // characters, does not read as a reference at all.
    if (!*ref.package) return UCI_ERR_PARSE;
    if (!valid_package_name(ref.package)) return UCI_ERR_INVAL;
    if (ref.section) {
        // A bad section is only flagged here, so the package is still loaded first.
        bool fine = ref.section[0] == '@' ? extended && parse_index_form(ref.section, ref)
                                          : valid_name(ref.section);
        ref.bad_section = !fine;
    }
    if (ref.option && !valid_name(ref.option)) return UCI_ERR_PARSE;
    // A value needs a section to attach to: "p=x" is UCI_ERR_INVAL.
    if (ref.value && !ref.section) return UCI_ERR_INVAL;
    return UCI_OK;
}

int lookup(uci_context &ctx, uci_ptr &ptr, char *str, bool extended)
{
    ptr = uci_ptr{};
    Reference ref;
    if (int rc = parse_reference(str, extended, ref)) return fail(ctx, rc);
    ptr.package = ref.package;
    ptr.section = ref.section;
    ptr.option = ref.option;
    ptr.value = ref.value;
    uci_package *pkg = nullptr;
    if (int rc = load(ctx, ref.package, pkg)) return rc;
    // This is checked only after loading, so a package that fails to load reports that error
    // instead.
    if (ref.bad_section) return fail(ctx, UCI_ERR_INVAL);
    ptr.p = pkg;
    ptr.target = UCI_TARGET_PACKAGE;
    ptr.flags = UCI_LOOKUP_DONE;
    bool complete = true;
    if (ref.section) {
        ptr.target = UCI_TARGET_SECTION;
        if (ref.by_index) {
            ptr.flags |= UCI_LOOKUP_EXTENDED;
            ptr.s = find_section_by_index(*pkg, ref.type, ref.index);
            // After an index lookup, section is replaced by the found section's own name. If
            // nothing is found, it keeps the "@type[N]" text.
            if (ptr.s) ptr.section = intern(ctx, ptr.s->name);
        } else {
            ptr.s = find_section(*pkg, ref.section);
        }
        complete = ptr.s != nullptr;
    }
    if (ref.option) {
        ptr.target = UCI_TARGET_OPTION;
        ptr.o = ptr.s ? find_option(*ptr.s, ref.option) : nullptr;
        complete = complete && ptr.o;
    }
    // A part that names nothing is still UCI_OK; only this flag tells whether every named part
    // exists.
    if (complete) ptr.flags |= UCI_LOOKUP_COMPLETE;
    return ok(ctx);
}

}  // namespace uci
