// Small RAII and shell helpers the platform library's parts share.
#pragma once
#include <cstdio>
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

// Read end of a shell command (popen), closed and waited for on scope exit.
class Pipe {
public:
    explicit Pipe(const std::string &cmd) : f_(popen(cmd.c_str(), "r")) {}
    ~Pipe()
    {
        if (f_) pclose(f_);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    FILE *get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }

private:
    FILE *f_;
};

// value as one single-quoted shell word; nullopt for a null value.
std::optional<std::string> shellWord(const char *value);

}  // namespace platform
