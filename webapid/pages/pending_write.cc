// Apply with rollback: the pending change a configuration write makes when it
// asks for one, its confirmation, and its undo at the owner's request. The
// control daemon undoes it when the time runs out (it owns the timer, so the
// change is undone even when this daemon is gone).
#include "pending_write.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "log.h"
#include "number.h"
#include "nvram_value.h"
#include "page.h"
#include "pending_change.h"
#include "random_token.h"
#include "unique_fd.h"

namespace webapid {
namespace {

constexpr int kLogSite = 1540;
constexpr int kLockWaitMs = 2000;
constexpr int kTokenBytes = 16;  // 128 random bits, 32 hex digits
constexpr const char *kAwaits = "A change awaits confirmation";

const rollback::Paths &paths()
{
    static const rollback::Paths p;
    return p;
}

// The configuration write being handled (the daemon handles one at a time).
struct Write {
    bool active = false;  // it asked for a rollback and its configuration is saved
    bool record_written = false;
    std::string token;
    base::UniqueFd lock;  // the rollback directory's, for the whole write
    rollback::Record record;
};

Write &write_state()
{
    static Write w;
    return w;
}

bool token_text(const char *text)
{
    if (!text || std::strlen(text) != 2 * kTokenBytes) return false;
    return std::all_of(text, text + 2 * kTokenBytes,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Puts the saved configuration back and applies it with the actions the
// change sent (a time zone action takes its text from the configuration).
// The caller holds the directory lock.
bool undo(const rollback::Record &r)
{
    if (int e = rollback::restore_config(paths())) {
        log_error("pending_write", kLogSite, "the saved configuration could not be put back: %s\n",
                  std::strerror(e));
        return false;
    }
    for (int32_t type : r.actions) {
        const auto action = static_cast<base::SystemAction>(type);
        const std::string text = action == base::SystemAction::kTimeZoneChange
                                     ? nvram_value("TimeZone", 128)
                                     : std::string();
        send_action(action, text.c_str());
    }
    return true;
}

int refuse_while_pending(json_object *reply)
{
    reply_str(reply, "message", kAwaits);
    log_line("pending_write", kLogSite + 1, "configuration write refused: %s\n", kAwaits);
    return kResultRefused;
}

}  // namespace

int pending_write_begin(Request &req, json_object *reply)
{
    Write &w = write_state();
    w = Write{};
    if (rollback::pending(paths())) return refuse_while_pending(reply);
    const char *text = req.param("rollback");
    if (!text) return kResultOk;
    const auto seconds = rollback::parse_seconds(text);
    if (!seconds) return kResultBadParam;
    w.lock = rollback::lock(paths(), kLockWaitMs);
    if (!w.lock) {
        log_error("pending_write", kLogSite + 2, "the rollback directory cannot be locked\n");
        return kResultRefused;
    }
    if (rollback::pending(paths())) return refuse_while_pending(reply);
    w.token = base::random_hex_token();
    w.record.seconds = *seconds;
    w.record.token_hash = w.token.empty() ? std::string() : token_hash(w.token.c_str());
    if (w.record.token_hash.empty()) {
        log_error("pending_write", kLogSite + 3, "no confirmation token could be made\n");
        w = Write{};
        return kResultRefused;
    }
    if (int e = rollback::save_config(paths())) {
        log_error("pending_write", kLogSite + 4, "the configuration cannot be saved: %s\n",
                  std::strerror(e));
        rollback::discard(paths());
        w = Write{};
        return kResultRefused;
    }
    w.active = true;
    return kResultOk;
}

bool pending_write_before_commit()
{
    Write &w = write_state();
    if (!w.active || w.record_written) return true;
    w.record.deadline = std::time(nullptr) + w.record.seconds;
    if (int e = rollback::write_record(paths(), w.record)) {
        log_error("pending_write", kLogSite + 5, "the pending change cannot be recorded: %s\n",
                  std::strerror(e));
        return false;
    }
    w.record_written = true;
    return true;
}

void pending_write_sends(base::SystemAction type)
{
    Write &w = write_state();
    if (!w.active || !pending_write_before_commit()) return;
    const auto code = static_cast<int32_t>(type);
    const bool reboot = type == base::SystemAction::kReboot;
    if (std::find(w.record.actions.begin(), w.record.actions.end(), code) != w.record.actions.end())
        return;
    w.record.actions.push_back(code);
    if (reboot) w.record.boot_expected = true;
    // Recorded before the message leaves, so an undo never misses what was applied.
    if (int e = rollback::write_record(paths(), w.record))
        log_error("pending_write", kLogSite + 6, "action %d not recorded: %s\n", code,
                  std::strerror(e));
}

int pending_write_end(Request &, json_object *reply, int result)
{
    Write &w = write_state();
    if (!w.active) return result;
    if (result == kResultOk && pending_write_before_commit()) {
        reply_int(reply, "rollback", w.record.seconds);
        reply_str(reply, "apply", w.token.c_str());
        log_line("pending_write", kLogSite + 7, "change applied; undone in %d s unless confirmed\n",
                 w.record.seconds);
    } else {
        w.active = false;  // what the undo sends is no part of the change
        // A write that failed after it became pending may have committed part
        // of itself: the saved configuration goes back.
        if (w.record_written)
            undo(w.record);
        else
            rollback::discard(paths());
        if (result == kResultOk) result = kResultRefused;
    }
    w = Write{};
    return result;
}

void pending_change_expects_boot()
{
    base::UniqueFd lock = rollback::lock(paths(), kLockWaitMs);
    auto r = lock ? rollback::read_record(paths()) : std::nullopt;
    if (!r || r->boot_expected) return;
    r->boot_expected = true;
    if (int e = rollback::write_record(paths(), *r))
        log_error("pending_write", kLogSite + 8, "the reboot was not recorded: %s\n",
                  std::strerror(e));
}

void pending_change_forget()
{
    base::UniqueFd lock = rollback::lock(paths(), kLockWaitMs);
    rollback::discard(paths());
}

int apply_confirm(LoginContext &ctx, Request &req, json_object *reply)
{
    if (req.function() == 0) {
        bool unreadable = false;
        const auto r = rollback::read_record(paths(), &unreadable);
        const long left = r ? std::max<long>(0, r->deadline - std::time(nullptr)) : 0;
        reply_int(reply, "pending", r || unreadable ? 1 : 0);
        reply_int(reply, "left", static_cast<int>(left));
        return kResultOk;
    }
    const char *undo_text = req.param("undo");
    if (undo_text && std::strcmp(undo_text, "0") != 0 && std::strcmp(undo_text, "1") != 0)
        return kResultBadParam;
    // The token authorises; guessing it costs what guessing a password costs.
    const char *client = req.client_address();
    if (!LoginTable::admits(client)) return kResultRefused;
    LoginThrottle &throttle = ctx.logins.throttle();
    const LoginThrottle::Lockout lockout = throttle.attempt(client);
    if (lockout.locked) {
        if (lockout.first)
            log_line("apply_confirm", kLogSite + 9,
                     "confirmation from %s refused: locked out for %ld s\n", client,
                     static_cast<long>(lockout.seconds));
        return kResultRefused;
    }
    base::UniqueFd lock = rollback::lock(paths(), kLockWaitMs);
    if (!lock) {
        log_error("apply_confirm", kLogSite + 10, "the rollback directory cannot be locked\n");
        return kResultRefused;
    }
    const char *token = req.param("apply");
    const auto r = rollback::read_record(paths());
    if (!r || !token_text(token) || std::time(nullptr) >= r->deadline ||
        !token_matches(r->token_hash.c_str(), token)) {
        throttle.failed(client);
        log_line("apply_confirm", kLogSite + 11,
                 "confirmation from %s refused: no pending change with that token\n", client);
        return kResultRefused;
    }
    if (undo_text && std::strcmp(undo_text, "1") == 0) {
        if (!undo(*r)) return kResultRefused;
        log_line("apply_confirm", kLogSite + 12, "change undone at the owner's request\n");
    } else {
        rollback::discard(paths());
        log_line("apply_confirm", kLogSite + 13, "change confirmed; it stays\n");
    }
    return kResultOk;
}

}  // namespace webapid
