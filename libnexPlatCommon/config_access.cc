// nvram wrappers without block indexes, over the nvram access API.
#include "nexplatcommon.h"

#include "nvram.h"
#include "nvtrans.h"

#include <cstring>
#include "c_boundary.h"

namespace {

// nvram_bufget writes at most this much, terminator included.
constexpr int kReadBuffer = 512;

}  // namespace

extern "C" int nvram_get_blockindex(const char *name)
{
    return base::c_boundary<int>(35, [&]() -> int { return get_nvram_index(name); });
}

extern "C" char *nvram_get_Platformlib(const char *name, char *value, int len)
{
    return base::c_boundary<char *>(nullptr, [&]() -> char * {
        if (!name || !value) return nullptr;
        // Clearing the caller's buffer first leaves an empty string when the read yields nothing;
        // a len of zero or below leaves value untouched.
        if (len > 0) std::memset(value, 0, static_cast<size_t>(len));
        // Zeroed so the copy below finds a terminated string even when nvram_bufget writes
        // nothing.
        char buf[kReadBuffer] = {};
        const char *got = nvram_bufget(nvram_get_blockindex(name), name, buf);
        if (len > 0) {
            // strncpy leaves no terminator when the source has len-1 characters or more: with len
            // 32, a 40-character value keeps its first 31 characters and gets its terminator
            // below.
            std::strncpy(value, buf, static_cast<size_t>(len - 1));
            value[len - 1] = '\0';
        }
        // On a null from nvram_bufget the caller gets null, while value still holds what the copy
        // took from buf.
        return got ? value : nullptr;
    });
}

extern "C" int nvram_set_Platformlib(const char *name, const char *value)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        // A null argument fails the same way as a write that did not happen.
        if (!name || !value) return -1;
        // nvram_bufset answers -1 for a value written and staged, 0 for one
        // that was not; callers must learn of a write that did not happen.
        return nvram_bufset(nvram_get_blockindex(name), name, value) == -1 ? 0 : -1;
    });
}

extern "C" int nvram_commit_Platformlib(void)
{
    return base::c_boundary<int>(-1, [&]() -> int { return nvram_commit_from_uci(); });
}

// This and the next three wrappers pass the fixed block 1 rather than a block looked up by name.
extern "C" int nvram_getdestroyFlag_Platformlib(void)
{
    return base::c_boundary<int>(-1, [&]() -> int { return nvram_getdestroyFlag(1); });
}

extern "C" int nvram_getcrc_Platformlib(void)
{
    return base::c_boundary<int>(-1, [&]() -> int { return nvram_getcrc(1); });
}

extern "C" int nvram_bufgetall_Platformlib(char *buffer)
{
    return base::c_boundary<int>(-1, [&]() -> int { return nvram_bufgetall(1, buffer); });
}

extern "C" char *nvram_bufsetall_Platformlib(char *list)
{
    // Unlike the other wrappers, its fallback result is the list pointer it was given.
    return base::c_boundary<char *>(list, [&]() -> char * { return nvram_bufsetall(1, list); });
}

extern "C" int Nvram_Add_Config_Item(const char *package, const char *section, const char *option,
                                     const char *value, char isList)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        return nvram_Add_Section_option_cmd(package, section, option, value, isList);
    });
}
