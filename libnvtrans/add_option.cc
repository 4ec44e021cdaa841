// Setting an option (or adding a list element once) by package, section and
// option, past the translation tables.
#include <cstdio>

#include "debug_line.h"
#include "nvtrans.h"
#include "uci_session.h"
#include "c_boundary.h"

using namespace nvtrans;

namespace {

constexpr int kCommandBuffer = 256;

// Formats "package.section[.option]=value"; false when it does not fit, so a
// cut value is never stored.
bool format_assignment(char (&out)[kCommandBuffer], const char *package, const char *section,
                       const char *option, const char *value)
{
    int n = option ? std::snprintf(out, sizeof out, "%s.%s.%s=%s", package, section, option, value)
                   : std::snprintf(out, sizeof out, "%s.%s=%s", package, section, value);
    return n >= 0 && n < kCommandBuffer;
}

// Removes every copy of the value, then appends it: the list holds it once.
int add_list_element_once(UciSession &session, const char *command)
{
    debug_line("nvram_Add_Section_option_cmd", 560, "uci_add_list \n");
    {
        UciLookup existing(session, command);
        if (existing.ok() && existing.option()) uci_del_list(session.get(), &existing.ptr());
    }
    debug_line("nvram_Add_Section_option_cmd", 562, "uci_del_list \n");
    // Look again: the delete may have replaced or dropped the option.
    UciLookup lookup(session, command);
    if (!lookup.ok() || uci_add_list(session.get(), &lookup.ptr()) != UCI_OK) return -1;
    return uci_save(session.get(), lookup.ptr().p);
}

}  // namespace

extern "C" NVTRANS_API int nvram_Add_Section_option_cmd(const char *package, const char *section,
                                                        const char *option, const char *value,
                                                        char isList)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!package || !section || !value) {
            debug_line("nvram_Add_Section_option_cmd", 536, "Fill UCI Data is null \n");
            return -1;
        }
        UciSession session;
        if (!session) return -1;
        char command[kCommandBuffer] = {};
        if (!format_assignment(command, package, section, option, value)) return -1;
        debug_line("nvram_Add_Section_option_cmd", 549, "pUciCmd = %s\n", command);
        UciLookup lookup(session, command);
        debug_line("nvram_Add_Section_option_cmd", 551, "uci_lookup_ptr ret = %d --[%d]\n",
                   lookup.result(), 0);
        if (!lookup.ok()) {
            debug_line("nvram_Add_Section_option_cmd", 554,
                       "Fill 'packet', 'section', 'option' failed\n");
            return lookup.result();
        }
        // A failed add or set is not reported: the result stays 0.
        if (isList == 1)
            add_list_element_once(session, command);
        else if (uci_set(session.get(), &lookup.ptr()) == UCI_OK)
            uci_save(session.get(), lookup.ptr().p);
        debug_line("nvram_Add_Section_option_cmd", 577, "ret = %d\n", 0);
        return 0;
    });
}
