/*
 * Carries out the daemon's part of a pending change: a periodic check that undoes it once its
 * deadline has passed, and a boot step. Both return at once when rollback::pending says nothing is
 * pending, then take the rollback lock and read the record. An unreadable record is undone, while
 * no record at all means the change was confirmed meanwhile. Results go to standard output and,
 * through say, to the system log.
 */
#include "pending_rollback.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nexcommon.h"
#include "number.h"

namespace sysctld {
namespace {

// Only the boot step waits for the lock; the periodic check passes 0.
constexpr int kBootLockWaitMs = 2000;

void say(const char *text)
{
    std::printf("sysctld: %s\n", text);
    systemLogComlib(1, "%s", text);
}

}  // namespace

int rollback_check_interval()
{
    const char *env = std::getenv("NEX_ROLLBACK_CHECK_S");
    const int n = env ? base::decimal_int(env) : 0;
    // Unset, 0 or 61 all give 5; 10 gives 10.
    return n >= 1 && n <= 60 ? n : 5;
}

bool undo_expired_change(const rollback::Paths &p, time_t now, const CarryOut &carry_out)
{
    if (!rollback::pending(p)) return false;
    // A write or confirmation holds the lock for a moment: the next check comes soon.
    base::UniqueFd lock = rollback::lock(p, 0);
    if (!lock) return false;
    bool unreadable = false;
    const auto r = rollback::read_record(p, &unreadable);
    if (!r && !unreadable) return false;  // confirmed meanwhile
    // An unreadable record has no deadline and is undone at once.
    if (r && now < r->deadline) return false;
    // On failure nothing is discarded.
    if (int e = rollback::restore_packages(p)) {
        std::printf("sysctld: the saved configuration cannot be put back: %s\n", std::strerror(e));
        return false;
    }
    if (r) {
        // Should an action restart the router, its boot finds the change still
        // to undo, never a wait to start again.
        rollback::Record undoing = *r;
        // Deadline 0 counts as passed at any later check, and a cleared boot_expected makes
        // undo_at_boot restore rather than restart the wait.
        undoing.deadline = 0;
        undoing.boot_expected = false;
        rollback::write_record(p, undoing);
        for (int32_t type : r->actions)
            carry_out(type);
    }
    // An unreadable record is discarded with no actions carried out, and the log line then reports
    // 0 s.
    rollback::discard(p);
    char line[160];
    std::snprintf(line, sizeof line,
                  "A change was not confirmed within %d s: the configuration before it is back",
                  r ? r->seconds : 0);
    say(line);
    return true;
}

void undo_at_boot(const rollback::Paths &p, time_t now)
{
    if (!rollback::pending(p)) return;
    base::UniqueFd lock = rollback::lock(p, kBootLockWaitMs);
    bool unreadable = false;
    auto r = rollback::read_record(p, &unreadable);
    // boot_expected is cleared and written back, so the wait restarts only once; if that write
    // fails, the change is undone instead.
    if (r && r->boot_expected) {
        r->boot_expected = false;
        r->deadline = now + r->seconds;
        if (rollback::write_record(p, *r) == 0) {
            std::printf("sysctld: a change awaits confirmation for %d s more\n", r->seconds);
            return;
        }
    }
    if (!r && !unreadable) return;
    // Only the configuration is put back here; no actions are carried out.
    if (int e = rollback::restore_config(p)) {
        std::printf("sysctld: the saved configuration cannot be put back: %s\n", std::strerror(e));
        return;
    }
    say("A change was still unconfirmed at start-up: the configuration before it is back");
}

}  // namespace sysctld
