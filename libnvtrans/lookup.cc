// Finding an nvram name's UCI path in the tables.
#include <cstring>

#include "debug_line.h"
#include "nvtrans.h"
#include "c_boundary.h"

using nvtrans::debug_line;

namespace {

// Size of the scratch path buffer of the search over all tables.
constexpr int kSearchScratch = 512;

}  // namespace

extern "C" NVTRANS_API int QueryNvramString(const nvtrans_row *table, int rowCount,
                                            const char *name, char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!table || !name || !path) return 0;
        for (int i = 0; i < rowCount; ++i) {
            if (std::strcmp(table[i].name, name) == 0) {
                std::strcpy(path, table[i].path);  // paths are < 128 bytes
                return 1;
            }
        }
        return 0;
    });
}

extern "C" NVTRANS_API int getUciFormNvram(int blockIndex, const char *name, char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (blockIndex >= 36) return 0;
        const nvtrans_row *table = getTransNVPointFormFileFlag(blockIndex);
        int count = getTransNVLengthFormFileFlag(blockIndex);
        if (!table || count == 0) return 0;
        int found = QueryNvramString(table, count, name, path);
        debug_line("getUciFormNvram", 310, "pstrNvramCmd = %s, pstrUciCmd = %s\n",
                   name ? name : "(null)", path ? path : "(null)");
        return found;
    });
}

extern "C" NVTRANS_API int getUciBlockIndex(const char *name)
{
    return base::c_boundary<int>(NVTRANS_BLOCK_COUNT, [&]() -> int {
        debug_line("getUciBlockIndex", 328, "pstrNvramCmd = %s \n", name ? name : "(null)");
        char scratch[kSearchScratch];
        int i = 1;
        for (; i <= NVTRANS_BLOCK_COUNT; ++i) {
            const nvtrans_row *table = getTransNVPointFormFileFlag(i);
            int count = getTransNVLengthFormFileFlag(i);
            if (table && count && QueryNvramString(table, count, name, scratch)) break;
        }
        // i is 36 here when no table holds the name; the block is then 35.
        debug_line("getUciBlockIndex", 341, "iSearchFlag = %d \n",
                   i <= NVTRANS_BLOCK_COUNT ? i + 1 : 36);
        return i <= NVTRANS_BLOCK_COUNT ? i : NVTRANS_BLOCK_COUNT;
    });
}

extern "C" NVTRANS_API int nvram_get_block_index(const char *name)
{
    return base::c_boundary<int>(NVTRANS_BLOCK_COUNT,
                                 [&]() -> int { return getUciBlockIndex(name); });
}

extern "C" NVTRANS_API int getFirstValidUci(int blockIndex, char *path)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (blockIndex < 1 || blockIndex > NVTRANS_BLOCK_COUNT || !path) return 0;
        const nvtrans_row *table = getTransNVPointFormFileFlag(blockIndex);
        int count = getTransNVLengthFormFileFlag(blockIndex);
        for (int i = 0; i < count; ++i) {
            if (table[i].path[0] != '\0') {
                std::strcpy(path, table[i].path);
                return 1;
            }
        }
        return 0;
    });
}
