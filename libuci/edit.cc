/*
 * Edits a loaded package through references found by lookup (uci_ptr). Each edit checks the
 * reference, builds a Change and hands it to record, which applies it to the tree and then appends
 * it to the package's pending list. After a successful change, refresh looks up the pointer's
 * section and option again. Names stored back into the pointer are interned in the context, so
 * they stay valid when the element itself goes or is renamed. add_section is the one edit that
 * appends and records without record.
 */
#include "edit.h"

#include "context.h"
#include "lexer.h"

#include <cstring>

namespace uci {
namespace {

// The change is applied before it is kept, so pending holds only changes the tree accepted; a
// rejected change leaves pending as it was.
int record(uci_context &ctx, uci_package &pkg, Change c)
{
    if (c.value.size() > kMaxValue)
        return fail(ctx, UCI_ERR_INVAL);  // longer than a file line may hold
    if (!apply_change(pkg, c)) return fail(ctx, UCI_ERR_INVAL);
    pkg.pending.push_back(std::move(c));
    return ok(ctx);
}

// The element a reference needs: its package, and its section/option when
// the reference names them.
int check(uci_context &ctx, const uci_ptr &ptr, bool need_value)
{
    if (!ptr.p) return fail(ctx, UCI_ERR_INVAL);
    if (need_value && !ptr.value) return fail(ctx, UCI_ERR_INVAL);
    return UCI_OK;
}

// Looks up s and o again by name after a change, since a set or list add may have created the
// element; the section name then points at the context's copy of the section's own name.
void refresh(uci_context &ctx, uci_ptr &ptr)
{
    ptr.s = ptr.section ? find_section(*ptr.p, ptr.section) : nullptr;
    if (ptr.s) ptr.section = intern(ctx, ptr.s->name);
    ptr.o = ptr.s && ptr.option ? find_option(*ptr.s, ptr.option) : nullptr;
}

}  // namespace

int set(uci_context &ctx, uci_ptr &ptr)
{
    // An empty value deletes the option (or section); deleting what does not
    // exist is then no error.
    if (ptr.value && !*ptr.value) {
        // Deleting needs a section name, and an option cannot be deleted from a section that is
        // not there.
        if (!ptr.section || (ptr.option && !ptr.s)) return fail(ctx, UCI_ERR_INVAL);
        if (ptr.option ? !ptr.o : !ptr.s) return ok(ctx);
        return remove(ctx, ptr);
    }
    if (int rc = check(ctx, ptr, true)) return rc;
    if (!ptr.section) return fail(ctx, UCI_ERR_INVAL);
    if (ptr.option && !ptr.s) return fail(ctx, UCI_ERR_INVAL);
    // With UCI_LOOKUP_EXTENDED a missing section is reported as not found rather than created by
    // name.
    if (!ptr.s && (ptr.flags & UCI_LOOKUP_EXTENDED)) return fail(ctx, UCI_ERR_NOTFOUND);
    // What already holds the value records no change.
    if (ptr.option ? ptr.o && ptr.o->type == UCI_TYPE_STRING && ptr.o->value == ptr.value
                   : ptr.s && ptr.s->type == ptr.value)
        return ok(ctx);
    // Without an option the value is the section type; a found section is named by its own name.
    Change c{ChangeKind::Set, ptr.s ? ptr.s->name : ptr.section, ptr.option ? ptr.option : "",
             ptr.value};
    if (int rc = record(ctx, *ptr.p, std::move(c))) return rc;
    refresh(ctx, ptr);
    return UCI_OK;
}

int remove(uci_context &ctx, uci_ptr &ptr)
{
    if (int rc = check(ctx, ptr, false)) return rc;
    if (!ptr.section) return fail(ctx, UCI_ERR_INVAL);
    if (!ptr.s || (ptr.option && !ptr.o)) return fail(ctx, UCI_ERR_NOTFOUND);
    Change c{ChangeKind::Delete, ptr.s->name, ptr.option ? ptr.o->name : "", ""};
    // The handles to what is deleted are cleared first: deleting an option clears o, deleting a
    // section clears both.
    ptr.o = nullptr;
    if (!ptr.option) ptr.s = nullptr;
    return record(ctx, *ptr.p, std::move(c));
}

int add_list(uci_context &ctx, uci_ptr &ptr)
{
    if (int rc = check(ctx, ptr, true)) return rc;
    if (!ptr.option || !ptr.s) return fail(ctx, UCI_ERR_INVAL);
    if (int rc = record(ctx, *ptr.p, {ChangeKind::ListAdd, ptr.s->name, ptr.option, ptr.value}))
        return rc;
    refresh(ctx, ptr);
    return UCI_OK;
}

int del_list(uci_context &ctx, uci_ptr &ptr)
{
    if (int rc = check(ctx, ptr, true)) return rc;
    if (!ptr.option || !ptr.s) return fail(ctx, UCI_ERR_INVAL);
    // Only a list has items to remove: nothing to do for a missing or a
    // string option.
    if (!ptr.o || ptr.o->type != UCI_TYPE_LIST) return ok(ctx);
    if (int rc = record(ctx, *ptr.p, {ChangeKind::ListDel, ptr.s->name, ptr.option, ptr.value}))
        return rc;
    refresh(ctx, ptr);
    return UCI_OK;
}

int rename(uci_context &ctx, uci_ptr &ptr)
{
    if (int rc = check(ctx, ptr, true)) return rc;
    if (!ptr.section) return fail(ctx, UCI_ERR_INVAL);
    if (!ptr.s || (ptr.option && !ptr.o)) return fail(ctx, UCI_ERR_NOTFOUND);
    if (!valid_name(ptr.value)) return fail(ctx, UCI_ERR_INVAL);
    uci_section *other = find_section(*ptr.p, ptr.value);
    uci_option *other_opt = ptr.option ? find_option(*ptr.s, ptr.value) : nullptr;
    // Renaming to the element's present name is allowed; only a different section, or a different
    // option in the same section, already holding that name is a duplicate.
    if ((!ptr.option && other && other != ptr.s) || (other_opt && other_opt != ptr.o))
        return fail(ctx, UCI_ERR_DUPLICATE);
    Change c{ChangeKind::Rename, ptr.s->name, ptr.option ? ptr.option : "", ptr.value};
    if (int rc = record(ctx, *ptr.p, std::move(c))) return rc;
    // The element keeps its handle; only its name changed.
    if (ptr.option)
        ptr.option = intern(ctx, ptr.o->name);
    else
        ptr.section = intern(ctx, ptr.s->name);
    return UCI_OK;
}

int reorder(uci_context &ctx, uci_section &sec, int pos)
{
    // The position travels as the change's value text: 3 is recorded as "3".
    return record(ctx, *sec.package, {ChangeKind::Reorder, sec.name, "", std::to_string(pos)});
}

int add_section(uci_context &ctx, uci_package &pkg, const char *type, uci_section **sec)
{
    if (!type || !valid_type(type)) return fail(ctx, UCI_ERR_INVAL);
    // The section is appended directly rather than through apply_change, and the pending Add
    // carries the name append_section gave it.
    uci_section &s = append_section(pkg, type, "", true);
    pkg.pending.push_back({ChangeKind::Add, s.name, "", type});
    if (sec) *sec = &s;
    return ok(ctx);
}

}  // namespace uci
