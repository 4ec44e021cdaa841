// The system-action message queue between the web daemon and the master
// control daemon, and the small system log "/var/systemLog.txt".
#include "nexcommon.h"
#include "replace_file.h"
#include "resources.h"

#include <cstdarg>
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
// message stays the 32-bit type and 256-byte text on every machine.
struct KernelMsg {
    long mtype;
    char mtext[COMLIB_MSG_TEXT_SIZE];
};

int receive(comlibMsg_t *msg, int flags)
{
    if (!msg) return -1;
    if (msgqueue_id == -1) InitMsgQueueComlib();
    memset(msg, 0, sizeof *msg);
    KernelMsg k;
    memset(&k, 0, sizeof k);
    ssize_t n = msgrcv(msgqueue_id, &k, COMLIB_MSG_TEXT_SIZE, 0, flags);
    if (n < 0) return -1;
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
        KernelMsg k;
        memset(&k, 0, sizeof k);
        k.mtype = msg->type;
        memcpy(k.mtext, msg->text, sizeof k.mtext);
        return msgsnd(msgqueue_id, &k, COMLIB_MSG_TEXT_SIZE, 0) == -1 ? -1 : 0;
    });
}

int receiveMsgComlib(comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1,
                                 [&]() -> int { return receive(msg, IPC_NOWAIT | MSG_NOERROR); });
}

int receiveMsgBlockComlib(comlibMsg_t *msg)
{
    return base::c_boundary<int>(-1, [&]() -> int { return receive(msg, 0); });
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
