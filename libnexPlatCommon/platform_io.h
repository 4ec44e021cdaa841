// Small RAII and shell helpers the platform library's parts share.
#pragma once
#include <cstdio>

#include "command_runner.h"
#include <optional>
#include <string>

namespace platform {

// FILE* from fopen, closed on scope exit.
class File {
public:
    File(const char *path, const char *mode) : f_(path ? std::fopen(path, mode) : nullptr) {}
    ~File()
    {
        if (f_) std::fclose(f_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    FILE *get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }

private:
    FILE *f_;
};

// Read end of a command's output, closed and waited for on scope exit.
class Pipe : public nexcommand::OutputPipe {
public:
    explicit Pipe(const std::string &cmd) : OutputPipe(cmd.c_str()) {}
};

// value as one single-quoted shell word; nullopt for a null value.
std::optional<std::string> shellWord(const char *value);

}  // namespace platform
