// RAII owners for the C resources the library uses, and small line helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace nexcommon {

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// pclose waits for the command; closing our end first lets a command that
// still writes end on SIGPIPE instead of blocking.
struct PipeCloser {
    void operator()(FILE *f) const { pclose(f); }
};
using UniquePipe = std::unique_ptr<FILE, PipeCloser>;

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// fopen with close-on-exec added to mode, so files never leak into the
// commands the library runs.
UniqueFile openFile(const char *path, const char *mode);

// Reads one line into buf (at most size-1 characters, newline kept when it
// fits). The rest of an over-long line is discarded, so a long line never
// shows up as extra "lines". False at end of file.
bool readLineCut(FILE *f, char *buf, int size);

// Copies src into dst of the given size, cut to size-1 characters.
void copyCut(char *dst, std::size_t size, const char *src);

// The 512-byte command buffer of the shell helpers: formats the command
// (cut at 511 characters), echoes it when "/tmp/cmdprintout" exists and
// returns vsnprintf's length.
inline constexpr int kCmdSize = 512;
int formatCommand(char (&cmd)[kCmdSize], const char *format, va_list ap);

// Runs a fixed command text through the shell and waits for it.
void runCommand(const char *cmd);

}  // namespace nexcommon
