// The system-action queue between processes, and the system log. The queue
// tests run in their own IPC namespace so the board's sysctld, which reads the
// same queue, cannot take their messages.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nexcommon_test;

static_assert(sizeof(comlibMsg_t) == 260, "32-bit type and 256-byte text");

namespace {

class MsgQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, unshare(CLONE_NEWIPC)) << strerror(errno); }
    void TearDown() override { removeMsgQueueComlib(); }
};

comlibMsg_t message(int32_t type, const char *text = "")
{
    comlibMsg_t msg;
    memset(&msg, 0, sizeof msg);
    msg.type = type;
    strncpy(msg.text, text, sizeof msg.text - 1);
    return msg;
}

pid_t send_from_child(std::initializer_list<comlibMsg_t> msgs, useconds_t delay = 0)
{
    pid_t pid = fork();
    if (pid == 0) {
        msgqueue_id = -1;  // a fresh process opens the queue itself
        usleep(delay);
        for (const comlibMsg_t &m : msgs)
            if (sendMsgComlib(&m) != 0) _exit(1);
        _exit(0);
    }
    return pid;
}

void expect_child_ok(pid_t pid)
{
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(MsgQueue, SenderCreatesTheQueueAndMessagesKeepOrderAndText)
{
    EXPECT_EQ(-1, msgqueue_id);
    ASSERT_EQ(-1, msgget(ftok("/var/", 120), 0));  // no queue yet
    expect_child_ok(send_from_child({message(802, "CST-8"), message(103), message(300)}));

    comlibMsg_t got;
    EXPECT_EQ(256, receiveMsgBlockComlib(&got));
    EXPECT_EQ(802, got.type);
    EXPECT_STREQ("CST-8", got.text);
    EXPECT_EQ(256, receiveMsgComlib(&got));
    EXPECT_EQ(103, got.type);
    EXPECT_EQ(0, memcmp(got.text, message(0).text, sizeof got.text));  // all zero
    EXPECT_EQ(256, receiveMsgComlib(&got));
    EXPECT_EQ(300, got.type);
    EXPECT_EQ(-1, receiveMsgComlib(&got));  // empty: at once
}

TEST_F(MsgQueue, FullTextArrivesUnchanged)
{
    comlibMsg_t msg = message(802);
    for (std::size_t i = 0; i < sizeof msg.text; ++i)
        msg.text[i] = static_cast<char>('a' + i % 26);
    expect_child_ok(send_from_child({msg}));
    comlibMsg_t got;
    EXPECT_EQ(256, receiveMsgComlib(&got));
    EXPECT_EQ(0, memcmp(&msg, &got, sizeof msg));
}

TEST_F(MsgQueue, BlockingReceiveWaitsForTheSender)
{
    EXPECT_EQ(0, InitMsgQueueComlib());
    EXPECT_EQ(-1, InitMsgQueueComlib());  // already open
    pid_t sender = send_from_child({message(401)}, 200000);
    comlibMsg_t got;
    EXPECT_EQ(256, receiveMsgBlockComlib(&got));
    EXPECT_EQ(401, got.type);
    expect_child_ok(sender);
}

TEST_F(MsgQueue, RemoveAndInvalidMessages)
{
    EXPECT_EQ(0, InitMsgQueueComlib());
    comlibMsg_t bad = message(0);
    EXPECT_EQ(-1, sendMsgComlib(&bad));  // the type must be positive
    EXPECT_EQ(0, removeMsgQueueComlib());
    EXPECT_EQ(-1, msgqueue_id);
    EXPECT_EQ(-1, msgget(ftok("/var/", 120), 0));
    EXPECT_EQ(0, removeMsgQueueComlib());

    testing::internal::CaptureStdout();
    comlibMsg_t tz = message(802, "GMT0");
    EXPECT_EQ(0, printMsgComlib(&tz));
    EXPECT_EQ("printMsgComlib:124:msg-type=802,msg-text=GMT0\n",
              testing::internal::GetCapturedStdout());
}

// Puts a raw message on the queue: any type the kernel's long holds, any size.
void send_raw(long type, std::size_t size, char fill = 'x')
{
    struct {
        long mtype;
        char mtext[512];
    } raw;
    raw.mtype = type;
    memset(raw.mtext, fill, sizeof raw.mtext);
    ASSERT_EQ(0, msgsnd(msgqueue_id, &raw, size, 0)) << strerror(errno);
}

// What the system cannot hold is taken off the queue, so the next message is
// not stuck behind it; the non-blocking receive cuts an over-long text.
TEST_F(MsgQueue, MessagesTheSystemCannotHoldLeaveTheQueue)
{
    EXPECT_EQ(0, InitMsgQueueComlib());
    comlibMsg_t got;
    send_raw(803, 300);
    send_raw(401, 256);
    errno = 0;
    EXPECT_EQ(-1, receiveMsgBlockComlib(&got));
    EXPECT_EQ(E2BIG, errno);
    EXPECT_EQ(256, receiveMsgBlockComlib(&got));
    EXPECT_EQ(401, got.type);

    send_raw(803, 300, 'y');
    EXPECT_EQ(256, receiveMsgComlib(&got));
    EXPECT_EQ(803, got.type);
    EXPECT_EQ(std::string(256, 'y'), std::string(got.text, sizeof got.text));

#if LONG_MAX > INT32_MAX  // a 32-bit long cannot say more
    {
        const long beyond = (1L << 32) + 803;
        send_raw(beyond, 256);
        send_raw(beyond, 256);
        send_raw(402, 256);
        errno = 0;
        EXPECT_EQ(-1, receiveMsgBlockComlib(&got));
        EXPECT_EQ(ERANGE, errno);
        errno = 0;
        EXPECT_EQ(-1, receiveMsgComlib(&got));
        EXPECT_EQ(ERANGE, errno);
        EXPECT_EQ(256, receiveMsgComlib(&got));
        EXPECT_EQ(402, got.type);
    }
#endif
    EXPECT_EQ(-1, receiveMsgComlib(&got));  // all taken
}

TEST_F(MsgQueue, SendWithoutWaitingAndAfterTheQueueWasRemoved)
{
    EXPECT_EQ(0, InitMsgQueueComlib());
    struct msqid_ds ds;
    ASSERT_EQ(0, msgctl(msgqueue_id, IPC_STAT, &ds));
    ds.msg_qbytes = 2 * COMLIB_MSG_TEXT_SIZE;  // room for two
    ASSERT_EQ(0, msgctl(msgqueue_id, IPC_SET, &ds));
    comlibMsg_t msg = message(804);
    EXPECT_EQ(0, sendMsgNowaitComlib(&msg));
    EXPECT_EQ(0, sendMsgNowaitComlib(&msg));
    EXPECT_EQ(1, sendMsgNowaitComlib(&msg));  // full: at once, nothing sent
    comlibMsg_t bad = message(0);
    EXPECT_EQ(-1, sendMsgNowaitComlib(&bad));
    EXPECT_EQ(-1, sendMsgNowaitComlib(nullptr));

    // Another process removes the queue: the next send makes a new one, and a
    // receiver whose queue went finds the new one too.
    const int old = msgqueue_id;
    ASSERT_EQ(0, msgctl(old, IPC_RMID, nullptr));
    EXPECT_EQ(0, sendMsgNowaitComlib(&msg));
    EXPECT_NE(old, msgqueue_id);
    comlibMsg_t got;
    EXPECT_EQ(256, receiveMsgComlib(&got));
    EXPECT_EQ(804, got.type);
    const int stale = msgqueue_id;
    ASSERT_EQ(0, msgctl(stale, IPC_RMID, nullptr));
    EXPECT_EQ(-1, receiveMsgComlib(&got));  // the new queue is empty
    EXPECT_NE(stale, msgqueue_id);
    EXPECT_NE(-1, msgget(ftok("/var/", 120), 0));
}

class SystemLog : public ::testing::Test {
protected:
    void SetUp() override { unlink(COMLIB_SYSLOG_FILE); }
    std::vector<std::string> log() { return lines(read_file(COMLIB_SYSLOG_FILE)); }
};

TEST_F(SystemLog, EntriesAndClearing)
{
    systemLogComlib(3, "login from %s", "192.168.1.100");
    systemLogComlib(5, "two\nlines");
    std::vector<std::string> got = log();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("002", got[0]);
    EXPECT_TRUE(has_shape(got[1], "9999-99-99 99:99:99,3, login from 192.168.1.100")) << got[1];
    EXPECT_EQ(",5, two lines", got[2].substr(19));  // one entry is one line

    systemLogComlib(7, "ignored");
    EXPECT_EQ("000\n", read_file(COMLIB_SYSLOG_FILE));
    systemLogComlib(1, "%s", std::string(400, 'x').c_str());
    got = log();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("001", got[0]);
    EXPECT_EQ(255u, got[1].size());  // cut so a 256-byte reader takes it whole
}

TEST_F(SystemLog, The201stEntryDropsTheOldest)
{
    for (int i = 1; i <= 201; ++i)
        systemLogComlib(2, "entry %d", i);
    std::vector<std::string> got = log();
    ASSERT_EQ(201u, got.size());
    EXPECT_EQ("200", got[0]);
    EXPECT_EQ(",2, entry 2", got[1].substr(19));
    EXPECT_EQ(",2, entry 201", got[200].substr(19));

    write_file(COMLIB_SYSLOG_FILE, "garbage\n");  // no count: starts again at 0
    systemLogComlib(2, "fresh");
    EXPECT_EQ("001", log()[0]);
}

}  // namespace
