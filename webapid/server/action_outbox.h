// System-action messages on their way to sysctld. The event loop never waits
// for room on the queue: a message the queue cannot take now waits here, in
// sending order, and goes as soon as there is room. A message identical to one
// already waiting here is not added again: every action is a restart that
// reads the configuration when it runs, so the waiting one covers both.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "nexcommon.h"

namespace webapid {

class ActionOutbox {
public:
    // How one attempt to queue a message went.
    enum class Sent { kYes, kNoRoom, kFailed };
    using Sender = std::function<Sent(const comlibMsg_t &)>;

    // Time between attempts while messages wait: a stopped or busy sysctld
    // delays an action by at most this much once it takes messages again.
    static constexpr int kRetryMs = 100;

    explicit ActionOutbox(Sender send) : send_(std::move(send)) {}

    // Queues msg now, or keeps it behind the messages already waiting.
    void submit(const comlibMsg_t &msg);
    // Queues the waiting messages, oldest first, as long as the queue takes
    // them. A message that fails (not for want of room) waits for the next
    // attempt too: nothing a page reported as saved is dropped.
    void flush();

    bool waiting() const { return !waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }

private:
    Sender send_;
    std::deque<comlibMsg_t> waiting_;
    bool failing_ = false;  // the last attempt failed; logged once until one works
};

// The daemon's outbox: it queues with sendMsgNowaitComlib.
ActionOutbox &action_outbox();

}  // namespace webapid
