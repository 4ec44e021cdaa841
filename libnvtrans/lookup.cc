// Finding an nvram name's UCI path in the tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "debug_line.h"
#include "nvtrans.h"
#include "c_boundary.h"

using nvtrans::debug_line;

namespace {

// Every row of every table ordered by name, rows of one name by block and then
// by row: the first row of a name is the one a search of the tables in block
// order finds, and the first row of a name within a block the one a search of
// that table finds. Built once; a read by name then compares about ten names
// instead of every row of the blocks before the name's own.
class NameIndex {
public:
    NameIndex()
    {
        for (int b = 1; b <= NVTRANS_BLOCK_COUNT; ++b) {
            tables_[b] = getTransNVPointFormFileFlag(b);
            const int count = tables_[b] ? getTransNVLengthFormFileFlag(b) : 0;
            for (int r = 0; r < count; ++r)
                rows_.push_back({static_cast<uint8_t>(b), static_cast<uint16_t>(r)});
        }
        // Stable: rows of one name keep their block and row order.
        std::stable_sort(rows_.begin(), rows_.end(), [this](Ref a, Ref b) {
            return std::strcmp(row(a).name, row(b).name) < 0;
        });
    }

    // The lowest block whose table holds name; 0 when none does.
    int first_block(const char *name) const
    {
        auto it = first_of(name);
        return it != rows_.end() && std::strcmp(row(*it).name, name) == 0 ? it->block : 0;
    }

    // The first row of block's table named name; null when there is none.
    const nvtrans_row *find(int block, const char *name) const
    {
        for (auto it = first_of(name); it != rows_.end() && it->block <= block; ++it) {
            if (std::strcmp(row(*it).name, name) != 0) break;
            if (it->block == block) return &row(*it);
        }
        return nullptr;
    }

private:
    struct Ref {
        uint8_t block;
        uint16_t row;
    };
    const nvtrans_row &row(Ref r) const { return tables_[r.block][r.row]; }
    std::vector<Ref>::const_iterator first_of(const char *name) const
    {
        return std::lower_bound(rows_.begin(), rows_.end(), name, [this](Ref r, const char *n) {
            return std::strcmp(row(r).name, n) < 0;
        });
    }

    const nvtrans_row *tables_[NVTRANS_BLOCK_COUNT + 1] = {};
    std::vector<Ref> rows_;
};

// Null while there is no memory to build it: the callers then search the
// tables row by row, as the index would.
const NameIndex *name_index() noexcept
{
    try {
        static const NameIndex index;
        return &index;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Size of the scratch path buffer of the search over all tables.
constexpr int kSearchScratch = 512;

int first_block_by_rows(const char *name)
{
    char scratch[kSearchScratch];
    int i = 1;
    for (; i <= NVTRANS_BLOCK_COUNT; ++i) {
        const nvtrans_row *table = getTransNVPointFormFileFlag(i);
        int count = getTransNVLengthFormFileFlag(i);
        if (table && count && QueryNvramString(table, count, name, scratch)) break;
    }
    return i;
}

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
        int found = 0;
        const NameIndex *index = name ? name_index() : nullptr;
        if (!index || !path) {
            found = QueryNvramString(table, count, name, path);
        } else if (const nvtrans_row *row = index->find(blockIndex, name)) {
            std::strcpy(path, row->path);  // paths are < 128 bytes
            found = 1;
        }
        debug_line("getUciFormNvram", 310, "pstrNvramCmd = %s, pstrUciCmd = %s\n",
                   name ? name : "(null)", path ? path : "(null)");
        return found;
    });
}

extern "C" NVTRANS_API int getUciBlockIndex(const char *name)
{
    return base::c_boundary<int>(NVTRANS_BLOCK_COUNT, [&]() -> int {
        debug_line("getUciBlockIndex", 328, "pstrNvramCmd = %s \n", name ? name : "(null)");
        const NameIndex *index = name ? name_index() : nullptr;
        int i = index ? index->first_block(name) : first_block_by_rows(name);
        if (i == 0) i = NVTRANS_BLOCK_COUNT + 1;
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
