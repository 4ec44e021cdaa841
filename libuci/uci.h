/*
 * The UCI configuration store: packages of named and anonymous sections whose
 * options hold a string or a list of strings. Changes are staged in a save
 * directory shared with the `uci` command and made permanent by a commit.
 *
 * Plain C interface; every function returns a UCI_* code (UCI_OK on success)
 * unless stated otherwise. Nothing here throws.
 */
#pragma once
#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef UCI_API
#define UCI_API __attribute__((visibility("default")))
#endif

#define UCI_CONFDIR "/etc/config"
#define UCI_SAVEDIR "/tmp/.uci"

enum uci_error {
    UCI_OK = 0,
    UCI_ERR_MEM,
    UCI_ERR_INVAL,
    UCI_ERR_NOTFOUND,
    UCI_ERR_IO,
    UCI_ERR_PARSE,
    UCI_ERR_DUPLICATE,
    UCI_ERR_UNKNOWN,
    UCI_ERR_LAST
};

enum uci_option_type { UCI_TYPE_STRING = 0, UCI_TYPE_LIST = 1 };

/* What a lookup resolved to (uci_ptr.target). */
enum uci_target { UCI_TARGET_NONE = 0, UCI_TARGET_PACKAGE, UCI_TARGET_SECTION, UCI_TARGET_OPTION };

/* uci_ptr.flags */
#define UCI_LOOKUP_DONE (1 << 0)
#define UCI_LOOKUP_COMPLETE (1 << 1) /* every named element was found */
#define UCI_LOOKUP_EXTENDED (1 << 2) /* the section was given as @type[N] */

/* Opaque handles; owned by the context, valid until it is freed or the
 * package is unloaded. */
struct uci_context;
struct uci_package;
struct uci_section;
struct uci_option;

/*
 * A parsed "package[.section[.option]][=value]" reference.
 * package/section/option/value point into the string given to
 * uci_lookup_ptr (which is split in place) or into the loaded tree.
 * p, s and o are the elements found; o is NULL when the option or its
 * section does not exist.
 */
struct uci_ptr {
    enum uci_target target;
    int flags;
    struct uci_package *p;
    struct uci_section *s;
    struct uci_option *o;
    const char *package;
    const char *section;
    const char *option;
    const char *value;
};

/* Contexts. A new context reads UCI_CONFDIR and stages to UCI_SAVEDIR. */
UCI_API struct uci_context *uci_alloc_context(void);
UCI_API void uci_free_context(struct uci_context *ctx);
UCI_API int uci_set_confdir(struct uci_context *ctx, const char *dir);
UCI_API int uci_set_savedir(struct uci_context *ctx, const char *dir);
/* An extra directory of staged changes that is read (not written). */
UCI_API int uci_add_delta_path(struct uci_context *ctx, const char *dir);
/* Last error of the context as "uci: <message>" text (static per context). */
UCI_API const char *uci_error_text(struct uci_context *ctx);
/* Writes "<prefix>: <message>" for the context's last error to stderr. */
UCI_API void uci_perror(struct uci_context *ctx, const char *prefix);

/* Packages. uci_load loads (or returns the already loaded) package with its
 * staged changes applied. */
UCI_API int uci_load(struct uci_context *ctx, const char *name, struct uci_package **pkg);
UCI_API int uci_unload(struct uci_context *ctx, struct uci_package *pkg);

/*
 * Parses str in place ("pkg.sec.opt=value"; with extended, sections may be
 * "@type[N]", N negative counts from the end), loads the package and fills
 * ptr. Result UCI_OK also when the section or option does not exist
 * (ptr->o / ptr->s are then NULL); UCI_ERR_NOTFOUND when the package does
 * not exist; UCI_ERR_INVAL for a malformed reference; UCI_ERR_PARSE when the
 * package file is malformed.
 */
UCI_API int uci_lookup_ptr(struct uci_context *ctx, struct uci_ptr *ptr, char *str, bool extended);

/*
 * Changes; each applies to the loaded tree and is recorded for uci_save.
 * uci_set: with an option, sets it to ptr->value; UCI_ERR_INVAL when its
 * section is missing. An empty value deletes the option (or, without an
 * option, the section); one that does not exist is then no error.
 * Without an option, creates the named section of type ptr->value, or
 * changes the type of an existing one. Values longer than 16384 bytes,
 * invalid names (letters, digits, '_') and types are UCI_ERR_INVAL.
 * uci_add_list adds an item (a string option becomes a list holding the old
 * value first); uci_del_list removes every item equal to ptr->value (a list
 * left empty disappears; a missing or string option is left alone, no error;
 * a missing section is UCI_ERR_INVAL, as for uci_add_list). uci_rename gives a section or option
 * the name ptr->value (UCI_ERR_DUPLICATE when taken). After these ptr->s and ptr->o refer to the
 * element as it now stands.
 */
UCI_API int uci_set(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_delete(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_add_list(struct uci_context *ctx, struct uci_ptr *ptr);
UCI_API int uci_del_list(struct uci_context *ctx, struct uci_ptr *ptr);
/* Appends an anonymous section named "cfg" + 2 hex digits of a per-package
 * counter + 4 hex digits of a hash of the type. */
UCI_API int uci_add_section(struct uci_context *ctx, struct uci_package *pkg, const char *type,
                            struct uci_section **sec);
UCI_API int uci_rename(struct uci_context *ctx, struct uci_ptr *ptr);
/* Moves the section to position pos (0-based, clamped) in its package. */
UCI_API int uci_reorder_section(struct uci_context *ctx, struct uci_section *sec, int pos);
/* Drops the staged and unsaved changes of ptr's package, or only those of
 * its section or option, and reloads the package: ptr->p is the reloaded
 * package, ptr->s, ptr->o, ptr->section and ptr->option are reset. */
UCI_API int uci_revert(struct uci_context *ctx, struct uci_ptr *ptr);

/* Appends the package's recorded changes to its change file in the save dir. */
UCI_API int uci_save(struct uci_context *ctx, struct uci_package *pkg);
/* Applies the package's staged changes to its file (temporary file and
 * rename, under the package lock ".<package>.lock" in the config dir) and
 * empties them. With overwrite false, changes staged by other processes
 * since the load are kept. A package with nothing staged is not rewritten.
 * *pkg may be replaced by a freshly loaded package (handles into the old
 * tree become invalid). */
UCI_API int uci_commit(struct uci_context *ctx, struct uci_package **pkg, bool overwrite);

/* All package names of the config dir, sorted. *list is one malloc'd block
 * (array of pointers, NULL-terminated, strings inside); free it with free(). */
UCI_API int uci_list_configs(struct uci_context *ctx, char ***list);

/* Whether a loaded package still is its package file with the staged
 * changes: neither file changed since the load other than by this context's
 * own saves (a context with delta paths: never). An extension of this store;
 * a caller that keeps packages loaded between operations asks it before
 * trusting one. */
UCI_API bool uci_package_current(struct uci_context *ctx, const struct uci_package *pkg);

/* Reading the tree. */
UCI_API const char *uci_package_name(const struct uci_package *pkg);
UCI_API struct uci_section *uci_first_section(const struct uci_package *pkg);
UCI_API struct uci_section *uci_next_section(const struct uci_section *sec);
UCI_API const char *uci_section_name(const struct uci_section *sec);
UCI_API const char *uci_section_type(const struct uci_section *sec);
UCI_API bool uci_section_anonymous(const struct uci_section *sec);
UCI_API struct uci_option *uci_first_option(const struct uci_section *sec);
UCI_API struct uci_option *uci_next_option(const struct uci_option *opt);
UCI_API struct uci_option *uci_lookup_option(const struct uci_section *sec, const char *name);
UCI_API const char *uci_option_name(const struct uci_option *opt);
UCI_API enum uci_option_type uci_option_type(const struct uci_option *opt);
/* The string of a UCI_TYPE_STRING option, NULL for a list. */
UCI_API const char *uci_option_string(const struct uci_option *opt);
/* Items of a UCI_TYPE_LIST option; 0 / NULL for a string option. */
UCI_API size_t uci_option_list_count(const struct uci_option *opt);
UCI_API const char *uci_option_list_item(const struct uci_option *opt, size_t index);

#ifdef __cplusplus
}
#endif
