// The classic nvram calls, forwarded to the translation operations. The
// flash-era calls (CRC, dirty and destroy flags) answer fixed values. Each
// body runs inside c_boundary: nothing thrown crosses the C interface.
#include <cstdio>

#include "c_boundary.h"
#include "nvram.h"
#include "nvtrans.h"

extern "C" QVNEXNVRAM_API char *nvram_bufget(int index, const char *name, char *value)
{
    return base::c_boundary(static_cast<char *>(nullptr), [&]() -> char * {
        if (!name || !value) return nullptr;
        if (nvram_get_form_uci(index, name, value) != 0) {
            std::puts("nvram_get_form_uci is fail ");
            return nullptr;
        }
        return value;
    });
}

// Inverted on purpose: 0 (written) gives -1, a failed write 0. No caller
// reads it; the mapping is the interface's.
extern "C" QVNEXNVRAM_API int nvram_bufset(int index, const char *name, const char *value)
{
    return base::c_boundary(0,
                            [&] { return nvram_set_form_uci(index, name, value) == 0 ? -1 : 0; });
}

extern "C" QVNEXNVRAM_API void nvram_list(int index)
{
    base::c_boundary_void([&] {
        nvram_show_from_uci(index);
        std::puts("ERROR: You didn't defined CONFIG_KERNEL_NVRAM.");
    });
}

extern "C" QVNEXNVRAM_API int nvram_commit(int)
{
    return base::c_boundary(0, [&] {
        nvram_commit_from_uci();
        return 0;
    });
}

extern "C" QVNEXNVRAM_API int nvram_clear(int index)
{
    return base::c_boundary(-1, [&] {
        // No table holds "noname": nothing is deleted.
        nvram_unset_from_uci(index, "noname");
        return -1;
    });
}

extern "C" QVNEXNVRAM_API int nvram_getcrc(int)
{
    return base::c_boundary(-1, [] { return -1; });
}
extern "C" QVNEXNVRAM_API int nvram_getdirty(int)
{
    return base::c_boundary(-1, [] { return -1; });
}
extern "C" QVNEXNVRAM_API int nvram_getdestroyFlag(int)
{
    return base::c_boundary(-1, [] { return -1; });
}

extern "C" QVNEXNVRAM_API char *nvram_bufsetall(int index, char *list)
{
    return base::c_boundary(list, [&] {
        nvram_setall_form_uci(index, list);
        return list;
    });
}

extern "C" QVNEXNVRAM_API int nvram_bufgetall(int index, char *buffer)
{
    return base::c_boundary(-1, [&] { return nvram_getall_from_uci(index, buffer); });
}

extern "C" QVNEXNVRAM_API int get_nvram_index(const char *name)
{
    return base::c_boundary(-1, [&] { return nvram_get_block_index(name); });
}
