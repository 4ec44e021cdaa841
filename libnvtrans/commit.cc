// Making staged changes permanent: every package, or the package of a table.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "debug_line.h"
#include "nvtrans.h"
#include "path_buffer.h"
#include "uci_session.h"
#include "package_cache.h"
#include "c_boundary.h"
#include "clock.h"
#include "file_lock.h"
#include "unique_fd.h"

using namespace nvtrans;

namespace {

constexpr const char *kFillFailed = "Fill 'packet', 'section', 'option' failed\n";

struct FreeDeleter {
    void operator()(char **p) const { std::free(p); }
};

bool regular_file(const std::string &path, off_t *size = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = st.st_size;
    return true;
}

// The packages with staged changes, sorted: a change file in the save dir
// (both stores stage there) that is not empty, of a package the config dir
// holds. False when the save dir cannot be read for another reason than
// not being there.
bool staged_packages(std::vector<std::string> &names)
{
    names.clear();
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(UCI_SAVEDIR), ::closedir);
    if (!dir) return errno == ENOENT;
    while (dirent *e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        // Package names: letters, digits, '_' and '-' (no marks, locks or
        // temporary files).
        if (name.empty() ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos)
            continue;
        off_t size = 0;
        if (regular_file(std::string(UCI_SAVEDIR) + "/" + name, &size) && size > 0 &&
            regular_file(std::string(UCI_CONFDIR) + "/" + name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return true;
}

// Whether the config dir holds a package at all (a commit of nothing
// staged still fails without one).
bool any_config(uci_context *ctx)
{
    char **raw = nullptr;
    int listed = uci_list_configs(ctx, &raw);
    std::unique_ptr<char *, FreeDeleter> configs(raw);
    return listed == UCI_OK && configs && configs.get()[0];
}

#ifndef NEX_PLATFORM_UCI
// Every commit of a package takes the store's package lock (".<package>.lock"
// in the config dir) and gives up when another process holds it for 2 s.
// Waiting for the locks of all the packages first (2 s in all) keeps such a
// lock from failing the commit after an earlier package was made permanent.
bool package_locks_free(const std::vector<std::unique_ptr<UciLookup>> &packages)
{
    const int64_t deadline = base::monotonic_ms() + 2000;
    for (const auto &lookup : packages) {
        const std::string path = std::string(UCI_CONFDIR) + "/." + lookup->package_name() + ".lock";
        base::UniqueFd fd = base::open_fd(path.c_str(), O_RDWR | O_CREAT, 0600);
        const int64_t left = deadline - base::monotonic_ms();
        if (!fd || base::lock_fd_within(fd.get(), LOCK_EX, left > 0 ? static_cast<int>(left) : 0))
            return false;
    }
    return true;
}
#endif

}  // namespace

extern "C" NVTRANS_API int nvram_commit_from_uci(void)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        auto lock = lock_cache();
        uci_context *ctx = cached_context(nullptr);
        if (!ctx) return -1;
        std::vector<std::string> names;
        if (!staged_packages(names) || (names.empty() && !any_config(ctx))) {
            debug_line("nvram_commit_from_uci", 254, "uci_list_configs or no config failed\n");
            return -1;
        }
        // Only the packages with staged changes are committed, and every one of
        // them is read before the first is replaced: a package that cannot be
        // read fails the commit before anything is made permanent, and one
        // that nothing changes cannot fail it. The packages the writes of this
        // process staged are still loaded in the cache's context.
        std::vector<std::unique_ptr<UciLookup>> staged;
        // The committed trees are replaced or no longer their files: dropped
        // from the cache whatever the outcome.
        struct Drop {
            uci_context *ctx;
            const std::vector<std::string> &names;
            ~Drop()
            {
                for (const auto &name : names)
                    discard_package(ctx, name.c_str());
            }
        } drop{ctx, names};
        for (const auto &name : names) {
            staged.push_back(
                std::make_unique<UciLookup>(cached_context(name.c_str()), name.c_str()));
            if (!staged.back()->ok()) {
                debug_line("nvram_commit_from_uci", 263, "%s", kFillFailed);
                return -1;
            }
        }
#ifndef NEX_PLATFORM_UCI
        if (!package_locks_free(staged)) {
            debug_line("nvram_commit_from_uci", 268, "uci_commit failed\n");
            return -1;
        }
#endif
        for (auto &lookup : staged) {
            if (uci_commit(ctx, &lookup->ptr().p, false) != UCI_OK) {
                debug_line("nvram_commit_from_uci", 268, "uci_commit failed\n");
                return -1;
            }
        }
        return 0;
    });
}

extern "C" NVTRANS_API int nvram_commit_pacakge_from_uci(int blockIndex)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        UciSession session;
        if (!session) return -1;
        char path[kPathBuffer] = {};
        if (!getFirstValidUci(blockIndex, path)) {
            debug_line("nvram_commit_pacakge_from_uci", 296, "get uci string failed!\n");
            return -1;
        }
        UciLookup lookup(session, path);
        if (!lookup.ok()) {
            debug_line("nvram_commit_pacakge_from_uci", 301, "%s", kFillFailed);
            return -1;
        }
        debug_line("nvram_commit_pacakge_from_uci", 306, "package = %s\n", lookup.package_name());
        if (uci_commit(session.get(), &lookup.ptr().p, false) != UCI_OK) {
            debug_line("nvram_commit_pacakge_from_uci", 311, "uci_commit fail!\n");
            return -1;
        }
        return 0;
    });
}
