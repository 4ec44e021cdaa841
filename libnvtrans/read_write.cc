// Read, write and delete of one nvram name through its table's UCI path.
#include <cstdio>
#include <cstring>
#include <string>

#include "debug_line.h"
#include "nvtrans.h"
#include "option_text.h"
#include "package_cache.h"
#include "path_buffer.h"
#include "uci_access.h"
#include "uci_session.h"
#include "c_boundary.h"

using namespace nvtrans;

namespace {

// Shared by the three table-driven entry points below, and always printed through a "%s" format,
// so the message text is never read as a format string.
constexpr const char *kConversionFailed = "The string conversion from NVRAM to UCI failed\n";
constexpr const char *kFillFailed = "Fill 'packet', 'section', 'option' failed\n";

}  // namespace

// Reads the option that block blockIndex maps name to into value. It returns -1 for null or empty
// arguments, or when value is empty after the read, and 0 otherwise.
extern "C" NVTRANS_API int nvram_get_form_uci(int blockIndex, const char *name, char *value)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!name || name[0] == '\0' || !value) {
            debug_line("nvram_get_form_uci", 115,
                       "nvram_get_form_uci: NULL == name || 0 >= strlen(name) || "
                       "NULL == value, result is true.");
            return -1;
        }
        // value starts as " ", the text build_value_text gives a missing option. TextBuffer is
        // then laid over it with cap NVTRANS_VALUE_MAX, so the caller's value must hold that many
        // bytes.
        std::strcpy(value, " ");
        TextBuffer out(value, NVTRANS_VALUE_MAX);
        {
            char path[kPathBuffer] = {};
            if (!getUciFormNvram(blockIndex, name, path)) {
                debug_line("nvram_get_form_uci", 128, "%s", kConversionFailed);
            } else {
                // The lock is scoped to this else block. It is held while cached_context, the
                // lookup and build_value_text use the shared context and its option. It is
                // released before the empty check below.
                auto lock = lock_cache();
                if (uci_context *ctx = cached_context(path)) {
                    UciLookup lookup(ctx, path);
                    if (!lookup.ok())
                        debug_line("nvram_get_form_uci", 134, "%s", kFillFailed);
                    else
                        build_value_text(lookup.option(), out);
                }
            }
        }
        // An option set to the empty string builds "", because a string option is copied as it is.
        // A read of it therefore ends here with value reset to " " and -1 returned.
        if (value[0] == '\0') {
            std::strcpy(value, " ");
            debug_line("nvram_get_form_uci", 149, "get error!\n");
            return -1;
        }
        return 0;
    });
}

// Reads a raw "package.section.option" path without any table. It returns -1 for null arguments or
// when no context can be made. It returns 1 when the lookup fails, names no option, or
// option_string gives null. It returns 0 after copying the text.
extern "C" NVTRANS_API int nvram_get_uci_path(const char *path, char *value)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!path || !value) return -1;
        // value is emptied first, so every later return leaves it a terminated string.
        value[0] = '\0';
        auto lock = lock_cache();
        uci_context *ctx = cached_context(path);
        if (!ctx) return -1;
        UciLookup lookup(ctx, path);
        const char *text =
            lookup.ok() && lookup.option() ? uci_access::option_string(lookup.option()) : nullptr;
        if (!text) return 1;
        // snprintf cuts the text at NVTRANS_VALUE_MAX - 1 bytes and still terminates it.
        std::snprintf(value, NVTRANS_VALUE_MAX, "%s", text);
        return 0;
    });
}

// Writes value to the option that name maps to and stages the change with uci_save. No commit
// happens here. On success it prints the show line of the new value.
extern "C" NVTRANS_API int nvram_set_form_uci(int blockIndex, const char *name, const char *value)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!name || name[0] == '\0' || !value) {
            debug_line("nvram_set_form_uci", 166,
                       "nvram_set_form_uci: NULL == name || 0 >= strlen(name) || "
                       "NULL == value, result is true.");
            return -1;
        }
        char path[kPathBuffer] = {};
        if (!getUciFormNvram(blockIndex, name, path)) {
            debug_line("nvram_set_form_uci", 175, "%s", kConversionFailed);
            return -1;
        }
        auto lock = lock_cache();
        uci_context *ctx = cached_context(path);
        if (!ctx) return -1;
        // The lookup parses "path=value", so the reference carries the new value. For dhcpStart in
        // block 2 with value 100, this is "dhcp.lan.start=100".
        std::string assignment = std::string(path) + "=" + value;
        UciLookup lookup(ctx, assignment.c_str());
        if (!lookup.ok()) {
            debug_line("nvram_set_form_uci", 182, "%s", kFillFailed);
            return -1;
        }
        // uci_save runs only after uci_set succeeded. Either failure leads to the discard below,
        // made while the lock is still held.
        if (uci_set(ctx, &lookup.ptr()) != UCI_OK || uci_save(ctx, lookup.ptr().p) != UCI_OK) {
            debug_line("nvram_set_form_uci", 193, "set error!\n");
            discard_package(ctx, lookup.package_name());  // nothing unsaved may reach a later save
            return -1;
        }
        // Look again rather than trust the handles the set may have replaced.
        UciLookup now(ctx, path);
        // If the second lookup fails, the show line is printed as for a missing option.
        print_show_line(name, now.ok() ? now.option() : nullptr);
        return 0;
    });
}

// Deletes the one option that name maps to and stages the deletion. It returns -1 on any refusal
// or failure and 0 after the save.
extern "C" NVTRANS_API int nvram_unset_from_uci(int blockIndex, const char *name)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        // An empty name would match the first unnamed row of the table and delete
        // an option no caller can name: refuse it like a null name.
        if (!name || name[0] == '\0') return -1;
        char path[kPathBuffer] = {};
        if (!getUciFormNvram(blockIndex, name, path)) {
            debug_line("nvram_unset_from_uci", 219, "%s", kConversionFailed);
            return -1;
        }
        auto lock = lock_cache();
        uci_context *ctx = cached_context(path);
        if (!ctx) return -1;
        UciLookup lookup(ctx, path);
        if (!lookup.ok()) {
            debug_line("nvram_unset_from_uci", 225, "%s", kFillFailed);
            return -1;
        }
        // Without an option the reference names the section; deleting it would
        // take every other option of the section along.
        if (!lookup.option()) return -1;
        if (uci_delete(ctx, &lookup.ptr()) != UCI_OK || uci_save(ctx, lookup.ptr().p) != UCI_OK) {
            discard_package(ctx, lookup.package_name());  // nothing unsaved may reach a later save
            return -1;
        }
        return 0;
    });
}

namespace {

// Looks path up in the write context and runs edit(ctx, ptr) on it, saving
// what it staged: 0 or the store's error code.
template <class Edit>
int edit_path(const char *path, Edit &&edit)
{
    // A null or empty path gives UCI_ERR_INVAL, a missing context gives UCI_ERR_MEM, and a failed
    // lookup gives its own result code. All three return before anything is staged.
    if (!path || !*path) return UCI_ERR_INVAL;
    auto lock = lock_cache();
    uci_context *ctx = cached_context(path);
    if (!ctx) return UCI_ERR_MEM;
    UciLookup lookup(ctx, path);
    if (!lookup.ok()) return lookup.result();
    int rc = edit(ctx, lookup.ptr());
    if (rc == UCI_OK) rc = uci_save(ctx, lookup.ptr().p);
    // Any code other than UCI_OK, whether from the edit (its own UCI_ERR_INVAL refusals included)
    // or from uci_save, drops the package, so the next use parses the files again.
    if (rc != UCI_OK)
        discard_package(ctx, lookup.package_name());  // nothing unsaved may reach a later save
    return rc;
}

}  // namespace

// Sets a raw path to value and returns the store's code. A null value is refused before edit_path
// takes the lock.
extern "C" NVTRANS_API int nvram_uci_set_path(const char *path, const char *value)
{
    return base::c_boundary<int>(UCI_ERR_UNKNOWN, [&]() -> int {
        if (!value) return UCI_ERR_INVAL;
        return edit_path(path, [&](uci_context *ctx, uci_ptr &ptr) {
            if (ptr.value) return static_cast<int>(UCI_ERR_INVAL);  // a path, not an assignment
            // The reference points at the caller's string only for the uci_set call below, which
            // runs while edit_path holds the lock.
            ptr.value = value;
            return uci_set(ctx, &ptr);
        });
    });
}

extern "C" NVTRANS_API int nvram_uci_delete_path(const char *path)
{
    return base::c_boundary<int>(UCI_ERR_UNKNOWN, [&]() -> int {
        return edit_path(path, [&](uci_context *ctx, uci_ptr &ptr) {
            if (ptr.value) return static_cast<int>(UCI_ERR_INVAL);
            // found is false only when the path names an option or section that does not exist. A
            // package-only path counts as found.
            const bool found = ptr.option    ? ptr.o != nullptr
                               : ptr.section ? ptr.s != nullptr
                                             : true;
            // A missing target returns UCI_OK without deleting anything. edit_path then still
            // saves, so deleting something already gone returns 0.
            return found ? uci_delete(ctx, &ptr) : static_cast<int>(UCI_OK);
        });
    });
}
