#include "log.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "log_format.h"

namespace webapid {
namespace {

constexpr long kRotateBytes = 102400;

struct LogState {
    bool to_stdout = false;
    int fd = -1;
    long written = 0;
    std::string path = "/tmp/webmgmt.log";
    std::string rotated;  // built once, on the first opening
    std::string pending;  // lines not yet written (see log_flush)
};

// Lines are collected and written together at the safe points the daemon
// names (end of a loop turn, before a handler runs): one write instead of one per line.
constexpr size_t kPendingMax = 16384;

LogState &state()
{
    static LogState s;
    return s;
}

// Each start and each rotation begins an empty file. The file is not made
// world-writable: it records client addresses and request texts.
void open_file(LogState &s)
{
    if (s.rotated.empty()) s.rotated = s.path + ".tmp";
    s.fd = ::open(s.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    s.written = 0;
}

int format_into(char *out, size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = log_format(out, size, fmt, ap);
    va_end(ap);
    return n;
}

void vlog(const char *prefix, const char *func, int site, const char *fmt, va_list ap)
{
    char line[kLogLineSize];
    int n = format_into(line, sizeof line, "%s[%s :%d][%ld]", prefix, func, site,
                        static_cast<long>(time(nullptr)));
    if (n < 0) return;
    if (n < static_cast<int>(sizeof line)) log_format(line + n, sizeof line - n, fmt, ap);
    log_write(line);
}

}  // namespace

void log_to_stdout()
{
    state().to_stdout = true;
}
void log_to_file()
{
    state().to_stdout = false;
}

void log_set_path(const char *path)
{
    LogState &s = state();
    log_flush();
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.path = path;
    s.rotated.clear();
}

void log_flush()
{
    LogState &s = state();
    if (s.pending.empty() || s.fd < 0) return;
    ssize_t w = ::write(s.fd, s.pending.data(), s.pending.size());
    // The count already holds the pending bytes; a short or failed write corrects it.
    s.written += static_cast<long>(w) - static_cast<long>(s.pending.size());
    s.pending.clear();
}

void log_write(const char *text)
{
    LogState &s = state();
    if (s.to_stdout) {
        fputs(text, stdout);
        return;
    }
    if (s.fd < 0) open_file(s);
    long len = static_cast<long>(strlen(text));
    if (s.written + len > kRotateBytes) {
        log_flush();
        if (s.fd >= 0) ::close(s.fd);
        ::rename(s.path.c_str(), s.rotated.c_str());
        open_file(s);
    }
    if (s.fd < 0) return;
    s.pending.append(text, static_cast<size_t>(len));
    s.written += len;
    if (s.pending.size() >= kPendingMax) log_flush();
}

void log_line(const char *func, int site, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vlog("", func, site, fmt, ap);
    va_end(ap);
}

void log_error(const char *func, int site, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vlog("ERROR:", func, site, fmt, ap);
    va_end(ap);
}

}  // namespace webapid
