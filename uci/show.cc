// Commands that print the store: show, get, export, changes.
#include "cli.h"

#include "lookup.h"
#include "staging.h"
#include "writer.h"

namespace uci {
namespace {

// "@type[N]" for an anonymous section in extended mode, else its name.
std::string section_ref(const Cli &cli, const uci_section &s)
{
    if (!cli.extended_show || !s.anonymous) return s.name;
    long index = 0;
    for (const auto &other : s.package->sections) {
        if (&other == &s) break;
        index += other.type == s.type;
    }
    return "@" + s.type + "[" + std::to_string(index) + "]";
}

void show_option(Cli &cli, const std::string &prefix, const uci_option &o)
{
    std::string line = prefix + "." + o.name + "=";
    if (o.type == UCI_TYPE_STRING) {
        append_quoted(line, o.value);
    } else {
        for (size_t i = 0; i < o.items.size(); ++i) {
            if (i) line.push_back(' ');
            append_quoted(line, o.items[i]);
        }
    }
    line.push_back('\n');
    std::fputs(line.c_str(), cli.out);
}

std::string section_prefix(const Cli &cli, const uci_section &s)
{
    return s.package->name + "." + section_ref(cli, s);
}

void show_section(Cli &cli, const uci_section &s)
{
    std::string prefix = section_prefix(cli, s);
    std::fprintf(cli.out, "%s=%s\n", prefix.c_str(), s.type.c_str());
    for (const auto &o : s.options)
        show_option(cli, prefix, o);
}

void show_package(Cli &cli, const uci_package &pkg)
{
    for (const auto &s : pkg.sections)
        show_section(cli, s);
}

// A staged change as "uci changes" prints it: "-pkg.sec[.opt]" for a
// removal, "pkg.sec.opt+='v'" and "pkg.sec.opt-='v'" for list items, else
// "pkg.sec[.opt]='v'".
std::string shown_change(const std::string &pkg, const Change &c)
{
    std::string line = c.kind == ChangeKind::Delete ? "-" : "";
    line.append(pkg).append(".").append(c.section);
    if (!c.option.empty()) line.append(".").append(c.option);
    if (c.kind != ChangeKind::Delete) {
        if (c.kind == ChangeKind::ListAdd) line.push_back('+');
        if (c.kind == ChangeKind::ListDel) line.push_back('-');
        line.push_back('=');
        append_quoted(line, c.value);
    }
    line.push_back('\n');
    return line;
}

// Looks up args[1], which must exist down to what it names.
int lookup_existing(Cli &cli, std::string &ref, uci_ptr &ptr)
{
    if (int rc = lookup(cli.ctx, ptr, ref.data(), true)) return rc;
    if ((ptr.section && !ptr.s) || (ptr.option && !ptr.o)) return fail(cli.ctx, UCI_ERR_NOTFOUND);
    return UCI_OK;
}

}  // namespace

int cmd_show(Cli &cli, const std::vector<std::string> &args)
{
    if (args.size() == 1) {
        std::vector<std::string> names;
        if (packages_of(cli, {"show"}, names)) return cli.error();
        int status = 0;
        for (const auto &name : names) {
            uci_package *pkg = nullptr;
            // A broken package is reported; the others are still shown.
            if (load(cli.ctx, name, pkg))
                status = cli.error();
            else
                show_package(cli, *pkg);
        }
        return status;
    }
    std::string ref = args[1];
    uci_ptr ptr;
    // A value after the reference is not looked at.
    if (size_t eq = ref.find('='); eq != std::string::npos) ref.resize(eq);
    if (lookup_existing(cli, ref, ptr)) return cli.error();
    // One section or option is shown under its real name; only whole
    // packages number their anonymous sections.
    const bool extended = cli.extended_show;
    if (ptr.s) cli.extended_show = false;
    if (ptr.o)
        show_option(cli, section_prefix(cli, *ptr.s), *ptr.o);
    else if (ptr.s)
        show_section(cli, *ptr.s);
    else
        show_package(cli, *ptr.p);
    cli.extended_show = extended;  // (a batch goes on)
    return 0;
}

int cmd_get(Cli &cli, const std::vector<std::string> &args)
{
    std::string ref = args[1];
    uci_ptr ptr;
    if (lookup(cli.ctx, ptr, ref.data(), true)) return cli.error();
    // A reference with a value names nothing to get: status 1, no message.
    if (ptr.value) return 1;
    if ((ptr.section && !ptr.s) || (ptr.option && !ptr.o)) return cli.error(UCI_ERR_NOTFOUND);
    if (!ptr.s) return 0;  // a package alone: nothing to print
    std::string line;
    if (!ptr.o) {
        line = ptr.s->type;
    } else if (ptr.o->type == UCI_TYPE_STRING) {
        line = ptr.o->value;
    } else {
        // Items separated by blanks; one holding a blank, tab or line break is
        // quoted as show quotes values, to show where it ends.
        for (size_t i = 0; i < ptr.o->items.size(); ++i) {
            const std::string &item = ptr.o->items[i];
            if (i) line += ' ';
            if (item.find_first_of(" \t\r\n") != std::string::npos)
                append_quoted(line, item);
            else
                line += item;
        }
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), cli.out);
    return 0;
}

int cmd_export(Cli &cli, const std::vector<std::string> &args)
{
    std::vector<std::string> names;
    if (packages_of(cli, args, names)) return cli.error();
    int status = 0;
    for (const auto &name : names) {
        uci_package *pkg = nullptr;
        if (load(cli.ctx, name, pkg)) {
            status = cli.error();
            continue;
        }
        std::string text = write_package(*pkg, true);
        std::fwrite(text.data(), 1, text.size(), cli.out);
    }
    return status;
}

int cmd_changes(Cli &cli, const std::vector<std::string> &args)
{
    std::vector<std::string> names;
    if (packages_of(cli, args, names)) return cli.error();
    std::vector<Change> changes;
    for (const auto &name : names) {
        if (staged_changes(cli.ctx, name, changes)) return cli.error();
        // Sections by the names the changes give them (generated ones too).
        for (const auto &c : changes)
            std::fputs(shown_change(name, c).c_str(), cli.out);
    }
    return 0;
}

}  // namespace uci
