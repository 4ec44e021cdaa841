/*
 * Holds system-action messages that the non-blocking queue could not take yet and sends them in
 * order. submit stores a normalized copy, skipping it when an identical one already waits, and
 * then calls flush. flush sends from the front until an attempt does not succeed. The daemon's
 * single outbox sends through sendMsgNowaitComlib.
 */
#include "action_outbox.h"

#include <algorithm>
#include <cstring>

#include "log.h"

namespace webapid {
namespace {

constexpr int kLogSite = 9100;

bool same(const comlibMsg_t &a, const comlibMsg_t &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ActionOutbox::Sent send_nowait(const comlibMsg_t &msg)
{
    // Return code 0 means queued and 1 means no room. Any other value counts as a failure, and
    // flush retries it later.
    switch (sendMsgNowaitComlib(&msg)) {
        case 0:
            return ActionOutbox::Sent::kYes;
        case 1:
            return ActionOutbox::Sent::kNoRoom;
        default:
            return ActionOutbox::Sent::kFailed;
    }
}

}  // namespace

void ActionOutbox::submit(const comlibMsg_t &msg)
{
    // Zeroing the copy and copying only type and text lets the byte comparison in same ignore
    // leftovers. It also keeps the last text byte zero.
    comlibMsg_t copy;
    std::memset(&copy, 0, sizeof copy);
    copy.type = msg.type;
    std::memcpy(copy.text, msg.text, sizeof copy.text - 1);  // always terminated
    if (std::any_of(waiting_.begin(), waiting_.end(),
                    [&](const comlibMsg_t &w) { return same(w, copy); })) {
        log_line("send_action", kLogSite, "action %d already waits for the queue\n",
                 static_cast<int>(copy.type));
        return;
    }
    waiting_.push_back(copy);
    flush();
    if (waiting_.empty()) return;
    log_line("send_action", kLogSite + 1, "action %d waits for room on the queue (%zu waiting)\n",
             static_cast<int>(copy.type), waiting_.size());
}

void ActionOutbox::flush()
{
    while (!waiting_.empty()) {
        const comlibMsg_t &msg = waiting_.front();
        const Sent sent = send_(msg);
        // Only the first failure of a run is logged. Any other outcome, including kNoRoom, resets
        // failing_.
        if (sent == Sent::kFailed && !failing_)
            log_error("send_action", kLogSite + 2, "cannot queue action %d; trying again\n",
                      static_cast<int>(msg.type));
        failing_ = sent == Sent::kFailed;
        if (sent != Sent::kYes) return;
        waiting_.pop_front();
    }
}

ActionOutbox &action_outbox()
{
    static ActionOutbox outbox(send_nowait);
    return outbox;
}

}  // namespace webapid
