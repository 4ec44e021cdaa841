// The system-action message queue between the web daemon and the master
// control daemon, and the small system log "/var/systemLog.txt".
#include "nexcommon.h"
#include "replace_file.h"
#include "resources.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "c_boundary.h"

extern "C" {
NEXCOMMON_API int msgqueue_id = -1;
}

namespace nexcommon {
namespace {

// The kernel's message layout starts with a `long`: 4 bytes on the board, 8
// on a 64-bit host. Messages are copied through it so that the exchanged
// message stays the 32-bit type and 256-byte text on every machine. The one
// byte beyond the text tells an over-long message from a full one.
struct KernelMsg {
    long mtype;
    char mtext[COMLIB_MSG_TEXT_SIZE + 1];
};

KernelMsg kernel_msg(const comlibMsg_t &msg)
{
    KernelMsg k;
    memset(&k, 0, sizeof k);
    k.mtype = msg.type;
    memcpy(k.mtext, msg.text, sizeof msg.text);
    return k;
}

// A queue removed under the process (EIDRM, EINVAL for a stale identifier) is
// opened, or made, again; true when that gave a new identifier (errno is
// kept when it did not).
bool reopen_after(int err)
{
    if (err != EIDRM && err != EINVAL) return false;
    const int old = msgqueue_id;
    msgqueue_id = -1;
    if (InitMsgQueueComlib() == 0 && msgqueue_id != old) return true;
    errno = err;
    return false;
}

// Every receive takes the oldest message off the queue, whatever its size, so
// that no message can stay at the head for ever. A message this system cannot
// hold is dropped: a type beyond 32 bits (errno ERANGE; it would act as its
// low bits) and, where cut is false, a text longer than 256 bytes (E2BIG);
// with cut, such a text is cut to 256 bytes.
int receive(comlibMsg_t *msg, int flags, bool cut)
{
    if (!msg) return -1;
    if (msgqueue_id == -1) InitMsgQueueComlib();
    memset(msg, 0, sizeof *msg);
    KernelMsg k;
    memset(&k, 0, sizeof k);
    auto take = [&] { return msgrcv(msgqueue_id, &k, sizeof k.mtext, 0, flags | MSG_NOERROR); };
    ssize_t n = take();
    if (n < 0 && reopen_after(errno)) n = take();
    if (n < 0) return -1;
    if (k.mtype != static_cast<int32_t>(k.mtype)) {
        errno = ERANGE;
        return -1;
    }
    if (n > COMLIB_MSG_TEXT_SIZE) {
        if (!cut) {
            errno = E2BIG;
            return -1;
        }
        n = COMLIB_MSG_TEXT_SIZE;
    }
    msg->type = static_cast<int32_t>(k.mtype);
    memcpy(msg->text, k.mtext, sizeof msg->text);
    return static_cast<int>(n);
}

constexpr std::size_t kLogLineMax = 255;  // entry lines as readers take them

// Entry count from the first line; 0 when missing or not a number.
int parse_count(const std::string &line)
{
    if (line.empty() || line[0] < '0' || line[0] > '9') return 0;
    return atoi(line.c_str());
}

std::vector<std::string> read_log_lines(const char *path, int *count)
{
    std::vector<std::string> lines;
    *count = 0;
    UniqueFile f = open_file(path, "r");
    if (!f) return lines;
    char *buf = nullptr;
    size_t cap = 0;
    bool first = true;
    while (getline(&buf, &cap, f.get()) > 0) {
        std::string line(buf);
        if (first) {
            *count = parse_count(line);
            first = false;
            continue;
        }
        if (line.back() != '\n') line += '\n';
        lines.push_back(std::move(line));
    }
    free(buf);
    return lines;
}

std::string entry_line(int type, const char *format, va_list ap)
{
    time_t now = time(nullptr);
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    localtime_r(&now, &tm);
    char line[kLogLineMax + 1];
    int used =
        snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d%s%d%s ", tm.tm_year + 1900,
                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ",", type, ",");
    if (used < 0) used = 0;
    if (used < static_cast<int>(sizeof line) && format)
        vsnprintf(line + used, sizeof line - static_cast<std::size_t>(used), format, ap);
    // One entry is one line.
    for (char *p = line; *p; ++p)
        if (*p == '\n' || *p == '\r') *p = ' ';
    return std::string(line) + "\n";
}

void add_log_entry(int type, const char *format, va_list ap)
{
    if (type == COMLIB_SYSLOG_CLEAR) {
        base::replace_file(COMLIB_SYSLOG_FILE, "000\n", 0644);
        return;
    }
    int count = 0;
    std::vector<std::string> lines = read_log_lines(COMLIB_SYSLOG_FILE, &count);
    if (count >= COMLIB_SYSLOG_MAX) {
        if (!lines.empty()) lines.erase(lines.begin());
        count = COMLIB_SYSLOG_MAX - 1;
    }
    char head[16];
    snprintf(head, sizeof head, "%03d\n", count + 1);
    std::string content(head);
    for (const std::string &line : lines)
        content += line;
    content += entry_line(type, format, ap);
    base::replace_file(COMLIB_SYSLOG_FILE, content, 0644);
}

}  // namespace
}  // namespace nexcommon

using namespace nexcommon;

extern "C" {

int InitMsgQueueComlib(void)
{
    return base::c_boundary<int>(-3, [&]() -> int {
        if (msgqueue_id != -1) return -1;
        key_t key = ftok("/var/", 120);
        if (key == -1) return -2;
        msgqueue_id = msgget(key, IPC_CREAT | 0660);
        return msgqueue_id == -1 ? -3 : 0;
    });
}

int removeMsgQueueComlib(void)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (msgqueue_id != -1) msgctl(msgqueue_id, IPC_RMID, nullptr);
        msgqueue_id = -1;
        return 0;
    });
}

int sendMsgComlib(const comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!msg) return -1;
        if (msgqueue_id == -1) InitMsgQueueComlib();
        KernelMsg k = kernel_msg(*msg);
        return msgsnd(msgqueue_id, &k, COMLIB_MSG_TEXT_SIZE, 0) == -1 ? -1 : 0;
    });
}

int sendMsgNowaitComlib(const comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1, [&]() -> int {
        if (!msg || msg->type <= 0) return -1;
        if (msgqueue_id == -1) InitMsgQueueComlib();
        KernelMsg k = kernel_msg(*msg);
        int r = msgsnd(msgqueue_id, &k, COMLIB_MSG_TEXT_SIZE, IPC_NOWAIT);
        if (r == -1 && reopen_after(errno))
            r = msgsnd(msgqueue_id, &k, COMLIB_MSG_TEXT_SIZE, IPC_NOWAIT);
        if (r == 0) return 0;
        return errno == EAGAIN ? 1 : -1;
    });
}

int receiveMsgComlib(comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1, [&]() -> int { return receive(msg, IPC_NOWAIT, true); });
}

int receiveMsgBlockComlib(comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1, [&]() -> int { return receive(msg, 0, false); });
}

int printMsgComlib(const comlibMsg_t *msg)
{
    return base::c_boundary<int>(0, [&]() -> int {
        if (!msg) return 0;
        printf("%s:%d:msg-type=%d,msg-text=%.*s\n", "printMsgComlib", 124,
               static_cast<int>(msg->type), COMLIB_MSG_TEXT_SIZE, msg->text);
        return 0;
    });
}

void systemLogComlib(int type, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    base::c_boundary_void([&] { add_log_entry(type, format, ap); });
    va_end(ap);
}

}  // extern "C"
