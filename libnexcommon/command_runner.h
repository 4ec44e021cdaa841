// Starting the commands the libraries run. A command that is plain words (no
// quoting, expansion, redirection, pipes, lists or builtins) is started
// directly with posix_spawnp, found on PATH as the shell would find it; any
// other command runs as "/bin/sh -c COMMAND". Either way the daemon is never
// forked (posix_spawn starts the child without copying the caller), and the
// command runs anew on every call.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nexcommand {

// The words of cmd when it needs no shell; false when it does (or is empty).
bool plain_words(const char *cmd, std::vector<std::string> &words);

// Runs cmd with the caller's standard streams and waits for it. Returns the
// wait status, or -1 when it could not be started or waited for.
int run(const char *cmd);

// The standard output of cmd as a FILE* to read, like popen(cmd, "r"); on
// destruction the read end is closed first (a command still writing ends on
// SIGPIPE) and the command is waited for.
class OutputPipe {
public:
    explicit OutputPipe(const char *cmd);
    ~OutputPipe();
    OutputPipe(const OutputPipe &) = delete;
    OutputPipe &operator=(const OutputPipe &) = delete;
    FILE *get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    // Closes and waits now; the wait status, or -1.
    int close();

private:
    FILE *f_ = nullptr;
    pid_t pid_ = -1;
};

}  // namespace nexcommand
