// Apply with rollback, as the pages see it: a configuration write asked to
// roll back unless confirmed becomes a pending change (rollback/pending_change.h)
// before it is committed, and records each system action it sends, so that
// whoever undoes it can apply the old configuration the same way.
#pragma once

#include "handlers.h"
#include "system_action.h"

namespace webapid {

// The dispatcher's hooks around every configuration write: while a change is
// pending every write is refused (10001, "message"); a write with "rollback"
// saves the committed configuration first and, when it succeeds, answers
// "rollback" and "apply" (the confirmation token); one that fails leaves no
// pending change.
int pending_write_begin(Request &req, json_object *reply);
int pending_write_end(Request &req, json_object *reply, int result);

// For commit_config: called before it commits. When the request asked for a
// rollback, the change becomes pending now (its record on flash), so that a
// crash after the commit still rolls it back. False: it could not, and the
// commit must not happen.
bool pending_write_before_commit();
// For send_action: the request's pending change sends type (with a text that
// the configuration holds, so the undo reads it again there).
void pending_write_sends(base::SystemAction type);
// For the reboot page: a reboot the owner asks for while a change is pending
// does not end its wait (the wait starts again after that boot, once).
void pending_change_expects_boot();
// For the factory reset: a pending change is forgotten, never restored over
// the factory configuration.
void pending_change_forget();

}  // namespace webapid
