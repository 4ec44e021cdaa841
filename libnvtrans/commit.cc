// Making staged changes permanent: every package, or the package of a table.
#include <cstdlib>
#include <memory>

#include "debug_line.h"
#include "nvtrans.h"
#include "path_buffer.h"
#include "uci_session.h"

using namespace nvtrans;

namespace {

constexpr const char *kFillFailed = "Fill 'packet', 'section', 'option' failed\n";

struct FreeDeleter {
    void operator()(char **p) const { std::free(p); }
};

}  // namespace

extern "C" NVTRANS_API int nvram_commit_from_uci(void)
{
    UciSession session;
    if (!session) return -1;
    char **raw = nullptr;
    int listed = uci_list_configs(session.get(), &raw);
    std::unique_ptr<char *, FreeDeleter> configs(raw);
    if (listed != UCI_OK || !configs || !configs.get()[0]) {
        debugLine(__func__, 254, "uci_list_configs or no config failed\n");
        return -1;
    }
    for (char **name = configs.get(); *name; ++name) {
        UciLookup lookup(session, *name);
        if (!lookup.ok()) {
            debugLine(__func__, 263, "%s", kFillFailed);
            return -1;
        }
        if (uci_commit(session.get(), &lookup.ptr().p, false) != UCI_OK) {
            debugLine(__func__, 268, "uci_commit failed\n");
            return -1;
        }
    }
    return 0;
}

extern "C" NVTRANS_API int nvram_commit_pacakge_from_uci(int blockIndex)
{
    UciSession session;
    if (!session) return -1;
    char path[kPathBuffer] = {};
    if (!getFirstValidUci(blockIndex, path)) {
        debugLine(__func__, 296, "get uci string failed!\n");
        return -1;
    }
    UciLookup lookup(session, path);
    if (!lookup.ok()) {
        debugLine(__func__, 301, "%s", kFillFailed);
        return -1;
    }
    debugLine(__func__, 306, "package = %s\n", lookup.packageName());
    if (uci_commit(session.get(), &lookup.ptr().p, false) != UCI_OK) {
        debugLine(__func__, 311, "uci_commit fail!\n");
        return -1;
    }
    return 0;
}
