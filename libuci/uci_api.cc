// The C interface: argument checks, then the C++ store; nothing throws out.
#include "uci.h"

#include "commit.h"
#include "context.h"
#include "edit.h"
#include "lookup.h"
#include "staging.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Runs f, turning an allocation failure into UCI_ERR_MEM.
template <class F>
int guarded(uci_context *ctx, F f) noexcept
{
    // A null context returns UCI_ERR_INVAL without recording any text, since there is nowhere to
    // store it.
    if (!ctx) return UCI_ERR_INVAL;
    // The C callers cannot catch C++ exceptions, so every exception is turned into a code here and
    // recorded in the context through fail.
    try {
        return f(*ctx);
    } catch (const std::bad_alloc &) {
        // An allocation failure anywhere inside f becomes UCI_ERR_MEM.
        return uci::fail(*ctx, UCI_ERR_MEM);
    } catch (...) {
        // Any other exception becomes UCI_ERR_UNKNOWN.
        return uci::fail(*ctx, UCI_ERR_UNKNOWN);
    }
}

template <class F>
int set_dir(uci_context *ctx, const char *dir, F set)
{
    return guarded(ctx, [&](uci_context &c) {
        // A null or empty directory is rejected before the setter runs.
        if (!dir || !*dir) return uci::fail(c, UCI_ERR_INVAL);
        set(c, dir);
        return uci::ok(c);
    });
}

}  // namespace

extern "C" {

struct uci_context *uci_alloc_context(void)
{
    // The nothrow form returns null on allocation failure, so no exception crosses the C boundary.
    return new (std::nothrow) uci_context;
}

void uci_free_context(struct uci_context *ctx)
{
    // Deleting a null context does nothing.
    delete ctx;
}

int uci_set_confdir(struct uci_context *ctx, const char *dir)
{
    // The config directory is assigned directly; the save directory and delta paths go through
    // store helpers.
    return set_dir(ctx, dir, [](uci_context &c, const char *d) { c.confdir = d; });
}

int uci_set_savedir(struct uci_context *ctx, const char *dir)
{
    return set_dir(ctx, dir, uci::set_savedir);
}

int uci_add_delta_path(struct uci_context *ctx, const char *dir)
{
    return set_dir(ctx, dir, uci::add_delta_path);
}

const char *uci_error_text(struct uci_context *ctx)
{
    // Without a context there is no per-context text, so a fixed message is returned.
    return ctx ? ctx->err_text.c_str() : "uci: Invalid argument";
}

void uci_perror(struct uci_context *ctx, const char *prefix)
{
    // Given the prefix "p" and the text "uci: <message>", this prints "p: <message>". A null
    // prefix, or text without the "uci: " start, prints the text unchanged.
    const char *text = uci_error_text(ctx);
    // The text starts with "uci: "; the caller's prefix takes its place.
    if (prefix && std::strncmp(text, "uci: ", 5) == 0)
        std::fprintf(stderr, "%s: %s\n", prefix, text + 5);
    else
        std::fprintf(stderr, "%s\n", text);
}

int uci_load(struct uci_context *ctx, const char *name, struct uci_package **pkg)
{
    return guarded(ctx, [&](uci_context &c) {
        // Both the name and the output pointer are required; loading, or returning the already
        // loaded package, is left to uci::load.
        if (!name || !pkg) return uci::fail(c, UCI_ERR_INVAL);
        return uci::load(c, name, *pkg);
    });
}

int uci_unload(struct uci_context *ctx, struct uci_package *pkg)
{
    return guarded(ctx, [&](uci_context &c) {
        if (!pkg) return uci::fail(c, UCI_ERR_INVAL);
        uci::unload(c, pkg);
        return uci::ok(c);
    });
}

int uci_lookup_ptr(struct uci_context *ctx, struct uci_ptr *ptr, char *str, bool extended)
{
    return guarded(ctx, [&](uci_context &c) {
        if (!ptr || !str) return uci::fail(c, UCI_ERR_INVAL);
        return uci::lookup(c, *ptr, str, extended);
    });
}

// Defines each operation that takes a uci_ptr: a null ptr becomes UCI_ERR_INVAL, and anything else
// goes to the store function inside guarded.
#define UCI_PTR_OP(fn, impl)                                          \
    int fn(struct uci_context *ctx, struct uci_ptr *ptr)              \
    {                                                                 \
        return guarded(ctx, [&](uci_context &c) {                     \
            return ptr ? impl(c, *ptr) : uci::fail(c, UCI_ERR_INVAL); \
        });                                                           \
    }

// uci_revert resets ptr's section and option fields and points ptr->p at the reloaded package.
UCI_PTR_OP(uci_set, uci::set)
UCI_PTR_OP(uci_delete, uci::remove)
UCI_PTR_OP(uci_add_list, uci::add_list)
UCI_PTR_OP(uci_del_list, uci::del_list)
UCI_PTR_OP(uci_rename, uci::rename)
UCI_PTR_OP(uci_revert, uci::revert)

int uci_add_section(struct uci_context *ctx, struct uci_package *pkg, const char *type,
                    struct uci_section **sec)
{
    return guarded(ctx, [&](uci_context &c) {
        return pkg ? uci::add_section(c, *pkg, type, sec) : uci::fail(c, UCI_ERR_INVAL);
    });
}

int uci_reorder_section(struct uci_context *ctx, struct uci_section *sec, int pos)
{
    return guarded(ctx, [&](uci_context &c) {
        return sec ? uci::reorder(c, *sec, pos) : uci::fail(c, UCI_ERR_INVAL);
    });
}

int uci_save(struct uci_context *ctx, struct uci_package *pkg)
{
    return guarded(ctx, [&](uci_context &c) {
        return pkg ? uci::save(c, *pkg) : uci::fail(c, UCI_ERR_INVAL);
    });
}

int uci_commit(struct uci_context *ctx, struct uci_package **pkg, bool overwrite)
{
    return guarded(ctx, [&](uci_context &c) {
        // Both the pointer and the package it points to must be non-null; a commit may replace
        // *pkg with a new package.
        return pkg && *pkg ? uci::commit(c, *pkg, overwrite) : uci::fail(c, UCI_ERR_INVAL);
    });
}

int uci_list_configs(struct uci_context *ctx, char ***list)
{
    return guarded(ctx, [&](uci_context &c) {
        if (!list) return uci::fail(c, UCI_ERR_INVAL);
        *list = nullptr;
        std::vector<std::string> names;
        if (int rc = uci::list_configs(c, names)) return rc;
        // One block: the pointer array, then the strings.
        size_t size = (names.size() + 1) * sizeof(char *);
        for (const auto &n : names)
            size += n.size() + 1;
        auto **block = static_cast<char **>(std::malloc(size));
        if (!block) return uci::fail(c, UCI_ERR_MEM);
        // The strings start right after the null-terminated pointer array.
        char *text = reinterpret_cast<char *>(block + names.size() + 1);
        for (size_t i = 0; i < names.size(); ++i) {
            block[i] = text;
            std::memcpy(text, names[i].c_str(), names[i].size() + 1);
            text += names[i].size() + 1;
        }
        // The null pointer ends the array, so the caller can walk it without a count and release
        // everything with one free.
        block[names.size()] = nullptr;
        *list = block;
        return uci::ok(c);
    });
}

bool uci_package_current(struct uci_context *ctx, const struct uci_package *pkg)
{
    // A null context or package gives false rather than an error code.
    return ctx && pkg && uci::package_current(*ctx, *pkg);
}

const char *uci_package_name(const struct uci_package *pkg)
{
    return pkg ? pkg->name.c_str() : nullptr;
}

struct uci_section *uci_first_section(const struct uci_package *pkg)
{
    if (!pkg || pkg->sections.empty()) return nullptr;
    // The C interface returns mutable handles from const arguments, hence the cast.
    return const_cast<uci_section *>(&pkg->sections.front());
}

struct uci_section *uci_next_section(const struct uci_section *sec)
{
    if (!sec) return nullptr;
    // Steps through the section's stored iterator; at the end of the package's list the result is
    // null.
    auto next = std::next(sec->self);
    return next == sec->package->sections.end() ? nullptr : &*next;
}

const char *uci_section_name(const struct uci_section *sec)
{
    return sec ? sec->name.c_str() : nullptr;
}

const char *uci_section_type(const struct uci_section *sec)
{
    return sec ? sec->type.c_str() : nullptr;
}

bool uci_section_anonymous(const struct uci_section *sec)
{
    return sec && sec->anonymous;
}

struct uci_option *uci_first_option(const struct uci_section *sec)
{
    if (!sec || sec->options.empty()) return nullptr;
    return const_cast<uci_option *>(&sec->options.front());
}

struct uci_option *uci_next_option(const struct uci_option *opt)
{
    if (!opt) return nullptr;
    auto next = std::next(opt->self);
    return next == opt->section->options.end() ? nullptr : &*next;
}

struct uci_option *uci_lookup_option(const struct uci_section *sec, const char *name)
{
    if (!sec || !name) return nullptr;
    // find_option takes a non-const section, hence the cast; an unknown name gives null.
    return uci::find_option(const_cast<uci_section &>(*sec), name);
}

const char *uci_option_name(const struct uci_option *opt)
{
    return opt ? opt->name.c_str() : nullptr;
}

enum uci_option_type uci_option_type(const struct uci_option *opt)
{
    // A null option reports the string type.
    return opt ? opt->type : UCI_TYPE_STRING;
}

const char *uci_option_string(const struct uci_option *opt)
{
    return opt && opt->type == UCI_TYPE_STRING ? opt->value.c_str() : nullptr;
}

size_t uci_option_list_count(const struct uci_option *opt)
{
    return opt && opt->type == UCI_TYPE_LIST ? opt->items.size() : 0;
}

const char *uci_option_list_item(const struct uci_option *opt, size_t index)
{
    // An index at or past the item count gives null, as does a string option.
    if (!opt || opt->type != UCI_TYPE_LIST || index >= opt->items.size()) return nullptr;
    return opt->items[index].c_str();
}

}  // extern "C"
