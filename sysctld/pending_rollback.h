// The control daemon's side of apply with rollback: it owns the timer of a
// pending change (rollback/pending_change.h), so that the change is undone
// when its time runs out whether or not the web daemon is still there, and
// its boot step undoes a change that a reboot or a power cut interrupted
// before the network starts.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pending_change.h"

namespace sysctld {

// Seconds between checks for a pending change whose time has run out:
// NEX_ROLLBACK_CHECK_S when it is a number from 1 to 60 (tests), else 5.
int rollback_check_interval();

// Carries out one system action of the undone change, as if it had come from
// the queue.
using CarryOut = std::function<void(int32_t type)>;

// When a change is pending and its time has run out (now >= deadline): puts
// the saved configuration back, carries out the actions the change sent, then
// removes the record, with one log line. A record that another process has
// locked (a write or a confirmation in progress) is left for the next check.
// True when a change was undone.
bool undo_expired_change(const rollback::Paths &p, time_t now, const CarryOut &carry_out);

// The boot step, before the network starts: a change still pending is undone
// (no action: everything starts from the configuration next), except one whose
// own action was the reboot, whose wait starts again from now, once.
void undo_at_boot(const rollback::Paths &p, time_t now);

}  // namespace sysctld
