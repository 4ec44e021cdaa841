#include "action_outbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log.h"

namespace webapid {
namespace {

comlibMsg_t message(int32_t type, const char *text = "")
{
    comlibMsg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.type = type;
    std::strncpy(msg.text, text, sizeof msg.text - 1);
    return msg;
}

// A queue with room for `room` more messages, or one that fails.
struct FakeQueue {
    int room = 0;
    bool broken = false;
    std::vector<std::string> queued;  // "type:text"
    int attempts = 0;

    ActionOutbox::Sent send(const comlibMsg_t &msg)
    {
        ++attempts;
        if (broken) return ActionOutbox::Sent::kFailed;
        if (room == 0) return ActionOutbox::Sent::kNoRoom;
        --room;
        queued.push_back(std::to_string(msg.type) + ":" + msg.text);
        return ActionOutbox::Sent::kYes;
    }
};

class Outbox : public ::testing::Test {
protected:
    void SetUp() override { log_to_stdout(); }
    FakeQueue q;
    ActionOutbox box{[this](const comlibMsg_t &m) { return q.send(m); }};
};

TEST_F(Outbox, SendsAtOnceWhileThereIsRoom)
{
    q.room = 2;
    box.submit(message(804));
    box.submit(message(802, "CST-8"));
    EXPECT_EQ(q.queued, (std::vector<std::string>{"804:", "802:CST-8"}));
    EXPECT_FALSE(box.waiting());
}

// A full queue keeps messages in order, merges identical ones and sends them
// when room comes; a new message never overtakes one that waits.
TEST_F(Outbox, FullQueueKeepsOrderAndMergesIdentical)
{
    for (int i = 0; i < 5; ++i) {
        box.submit(message(804));
        box.submit(message(805));
    }
    box.submit(message(802, "CST-8"));
    box.submit(message(802, "GMT0"));  // another text: another message
    box.submit(message(802, "CST-8"));
    EXPECT_EQ(4u, box.size());
    EXPECT_TRUE(q.queued.empty());

    q.room = 1;
    box.flush();
    EXPECT_EQ(q.queued, (std::vector<std::string>{"804:"}));
    q.room = 1;
    box.submit(message(200));  // room for one, but 805 is older
    EXPECT_EQ(q.queued, (std::vector<std::string>{"804:", "805:"}));
    EXPECT_EQ(3u, box.size());

    box.submit(message(804));  // 804 no longer waits here: added again
    q.room = 100;
    box.flush();
    EXPECT_EQ(q.queued,
              (std::vector<std::string>{"804:", "805:", "802:CST-8", "802:GMT0", "200:", "804:"}));
    EXPECT_FALSE(box.waiting());
}

TEST_F(Outbox, FailedSendWaitsForTheNextAttempt)
{
    q.broken = true;
    box.submit(message(301));
    box.flush();
    EXPECT_TRUE(box.waiting());
    q.broken = false;
    q.room = 1;
    box.flush();
    EXPECT_EQ(q.queued, (std::vector<std::string>{"301:"}));
    const int attempts = q.attempts;
    box.flush();  // nothing waits: no attempt
    EXPECT_EQ(attempts, q.attempts);
}

}  // namespace
}  // namespace webapid
