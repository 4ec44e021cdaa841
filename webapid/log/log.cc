#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

// Prepends to out the last bytes of path, so that out holds at most max_bytes;
// sets cut when the file held more than that.
void prepend_tail(const std::string &path, size_t max_bytes, std::string &out, bool &cut)
{
    if (out.size() >= max_bytes) return;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        size_t room = max_bytes - out.size();
        size_t size = static_cast<size_t>(st.st_size);
        size_t take = std::min(size, room);
        if (take < size) cut = true;
        std::string part(take, '\0');
        ssize_t n = pread(fd, part.data(), take, static_cast<off_t>(size - take));
        part.resize(n > 0 ? static_cast<size_t>(n) : 0);
        out.insert(0, part);
    }
    ::close(fd);
}

}  // namespace

std::string log_recent(size_t max_bytes, bool &cut)
{
    LogState &s = state();
    cut = false;
    std::string text;
    if (s.to_stdout) return text;
    log_flush();
    prepend_tail(s.path, max_bytes, text, cut);
    if (s.rotated.empty()) s.rotated = s.path + ".tmp";
    prepend_tail(s.rotated, max_bytes, text, cut);
    return text;
}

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
