// Walking a whole table: show lines, getall entries, and setall of a list of
// "name=value" tokens.
#include <cstring>
#include <string>

#include "debug_line.h"
#include "nvtrans.h"
#include "option_text.h"
#include "path_buffer.h"
#include "uci_session.h"
#include "c_boundary.h"

using namespace nvtrans;

extern "C" NVTRANS_API int nvram_show_from_uci(int blockIndex)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (blockIndex >= 36) return -1;
        UciSession session;
        if (!session) return -1;
        debug_line("nvram_show_from_uci", 343, "find blockIndex = %d \n", blockIndex);
        const nvtrans_row *table = getTransNVPointFormFileFlag(blockIndex);
        int count = getTransNVLengthFormFileFlag(blockIndex);
        if (!table || count == 0) return -1;
        for (int i = 0; i < count; ++i) {
            if (table[i].name[0] == '\0') continue;
            UciLookup lookup(session, table[i].path);
            if (lookup.ok()) print_show_line(table[i].name, lookup.option());
        }
        return 0;
    });
}

extern "C" NVTRANS_API int nvram_setall_form_uci(int blockIndex, char *list)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (blockIndex >= 36 || !list) return -1;
        int result = -1;
        char *save = nullptr;
        for (char *token = strtok_r(list, "\\", &save); token;
             token = strtok_r(nullptr, "\\", &save)) {
            char *equals = std::strchr(token, '=');
            if (!equals) continue;
            std::string name(token, equals);
            result = nvram_set_form_uci(blockIndex, name.c_str(), equals + 1);
        }
        return result;
    });
}

extern "C" NVTRANS_API int nvram_getall_from_uci(int blockIndex, char *buffer)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (blockIndex >= 36 || !buffer) return -1;
        UciSession session;
        if (!session) return -1;
        debug_line("nvram_getall_from_uci", 465, "find blockIndex = %d \n", blockIndex);
        const nvtrans_row *table = getTransNVPointFormFileFlag(blockIndex);
        int count = getTransNVLengthFormFileFlag(blockIndex);
        if (!table || count == 0) {
            debug_line("nvram_getall_from_uci", 475, "get string api failed! \n");
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            if (table[i].name[0] == '\0') continue;
            UciLookup lookup(session, table[i].path);
            if (!lookup.ok()) {
                debug_line("nvram_getall_from_uci", 490,
                           "Fill 'packet', 'section', 'option' failed\n");
                break;
            }
            char value[kGetallValueBuffer] = {};
            TextBuffer out(value, sizeof value);
            build_value_text(lookup.option(), out);
            // The caller sizes buffer for the whole block (it states no size).
            if (buffer[0] != '\0') std::strcat(buffer, "\\");
            std::strcat(buffer, table[i].name);
            std::strcat(buffer, "=");
            std::strcat(buffer, value);
        }
        return 0;
    });
}
