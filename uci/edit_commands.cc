// Commands that change the store: set, delete, add_list, del_list, rename,
// add, reorder (staged), commit and revert.
#include "cli.h"

#include "commit.h"
#include "edit.h"
#include "lookup.h"
#include "staging.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace uci {
namespace {

// "uci set p.s.o=" deletes the option (or section), as the library's set does.
int set_or_delete(uci_context &ctx, uci_ptr &ptr)
{
    if (!ptr.value) return fail(ctx, UCI_ERR_INVAL);
    return set(ctx, ptr);
}

int run_edit(uci_context &ctx, const std::string &cmd, uci_ptr &ptr)
{
    if (cmd == "set") return set_or_delete(ctx, ptr);
    if (cmd == "delete") return ptr.value ? fail(ctx, UCI_ERR_INVAL) : remove(ctx, ptr);
    if (cmd == "add_list") return add_list(ctx, ptr);
    if (cmd == "del_list") return del_list(ctx, ptr);
    return rename(ctx, ptr);
}

}  // namespace

int cmd_edit(Cli &cli, const std::vector<std::string> &args)
{
    std::string ref = args[1];
    uci_ptr ptr;
    if (lookup(cli.ctx, ptr, ref.data(), true) || run_edit(cli.ctx, args[0], ptr) ||
        save(cli.ctx, *ptr.p))
        return cli.error();
    return 0;
}

int cmd_add(Cli &cli, const std::vector<std::string> &args)
{
    uci_package *pkg = nullptr;
    uci_section *sec = nullptr;
    // A package that cannot be loaded gives its error code as the status.
    if (int rc = load(cli.ctx, args[1], pkg)) return cli.error(), rc;
    // Load again under the package lock, so that two adds at once see each
    // other's staged section and generate different names.
    Fd lock;
    if (lock_package(cli.ctx, args[1], lock)) return cli.error();
    unload(cli.ctx, pkg);
    if (load(cli.ctx, args[1], pkg) || add_section(cli.ctx, *pkg, args[2].c_str(), &sec) ||
        save(cli.ctx, *pkg))
        return cli.error();
    std::fprintf(cli.out, "%s\n", sec->name.c_str());
    return 0;
}

int cmd_reorder(Cli &cli, const std::vector<std::string> &args)
{
    std::string ref = args[1];
    uci_ptr ptr;
    if (lookup(cli.ctx, ptr, ref.data(), true)) return cli.error();
    if (!ptr.section || ptr.option || !ptr.value) return cli.error(UCI_ERR_INVAL);
    if (!ptr.s) return cli.error(UCI_ERR_NOTFOUND);
    int pos = 0;
    const char *end = ptr.value + std::strlen(ptr.value);
    auto r = std::from_chars(ptr.value, end, pos);
    if (r.ec != std::errc() || r.ptr != end || end == ptr.value) return cli.error(UCI_ERR_INVAL);
    // A section that would stay where it is records no change.
    long index = 0, last = -1;
    for (const auto &s : ptr.p->sections) {
        if (&s == ptr.s) index = last + 1;
        ++last;
    }
    if (pos >= 0 && std::min<long>(pos, last) == index) return 0;
    if (reorder(cli.ctx, *ptr.s, pos) || save(cli.ctx, *ptr.p)) return cli.error();
    return 0;
}

int cmd_commit(Cli &cli, const std::vector<std::string> &args)
{
    std::vector<std::string> names;
    if (packages_of(cli, args, names)) return cli.error();
    if (cli.no_commit) return 0;
    int status = 0;
    for (const auto &name : names) {
        uci_package *pkg = nullptr;
        // One package failing does not keep the others from being committed.
        if (load(cli.ctx, name, pkg) || commit(cli.ctx, pkg, false)) status = cli.error();
    }
    return status;
}

int cmd_revert(Cli &cli, const std::vector<std::string> &args)
{
    std::string ref = args[1];
    uci_ptr ptr;
    if (lookup(cli.ctx, ptr, ref.data(), true)) return cli.error();
    if (ptr.value) return cli.error(UCI_ERR_INVAL);
    if (revert(cli.ctx, ptr)) return cli.error();
    return 0;
}

}  // namespace uci
