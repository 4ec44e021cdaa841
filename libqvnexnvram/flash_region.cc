// The flash regions of the classic nvram layout. Names label the rows only.
#include "c_boundary.h"
#include "nvram.h"

namespace {

struct FlashRegion {
    const char *name;
    int offset;
    int size;
};

const FlashRegion kRegions[NVRAM_REGION_COUNT] = {
    {"2860", 0x2000, 0x4000},
    {"rtdev", 0x6000, 0x2000},
    {"cert", 0x8000, 0x2000},
    {"wapi", 0xA000, 0x5000},
};

const FlashRegion *region(int index)
{
    // Compared as unsigned: negative indexes fall out too.
    unsigned slot = static_cast<unsigned>(index);
    return slot < NVRAM_REGION_COUNT ? &kRegions[slot] : nullptr;
}

}  // namespace

extern "C" QVNEXNVRAM_API int getNvramBlockSize(int index)
{
    return base::c_boundary(0, [index] {
        const FlashRegion *r = region(index);
        return r ? r->size : 0;
    });
}

extern "C" QVNEXNVRAM_API int getNvramOffset(int index)
{
    return base::c_boundary(0, [index] {
        const FlashRegion *r = region(index);
        return r ? r->offset : 0;
    });
}
