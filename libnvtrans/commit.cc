// Making staged changes permanent: every package, or the package of a table.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "debug_line.h"
#include "nvtrans.h"
#include "path_buffer.h"
#include "uci_session.h"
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

// Whether the save dir holds changes of the package (both stores stage there).
bool has_staged_changes(const char *name)
{
    struct stat st {};
    return ::stat((std::string(UCI_SAVEDIR) + "/" + name).c_str(), &st) == 0 && st.st_size > 0;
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
        UciSession session;
        if (!session) return -1;
        char **raw = nullptr;
        int listed = uci_list_configs(session.get(), &raw);
        std::unique_ptr<char *, FreeDeleter> configs(raw);
        if (listed != UCI_OK || !configs || !configs.get()[0]) {
            debug_line("nvram_commit_from_uci", 254, "uci_list_configs or no config failed\n");
            return -1;
        }
        // Only the packages with staged changes are committed, and every one of
        // them is read before the first is replaced: a package that cannot be
        // read fails the commit before anything is made permanent, and one
        // that nothing changes cannot fail it.
        std::vector<std::unique_ptr<UciLookup>> staged;
        for (char **name = configs.get(); *name; ++name) {
            if (!has_staged_changes(*name)) continue;
            staged.push_back(std::make_unique<UciLookup>(session, *name));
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
            if (uci_commit(session.get(), &lookup->ptr().p, false) != UCI_OK) {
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
