#include "command.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "eintr.h"

extern char **environ;

namespace base {
namespace {

// Characters that mean nothing to the shell inside a word. Everything else
// (quotes, backslash, $, `, |, &, ;, <, >, (, ), globs, ~, #, {, }, !, line
// breaks) hands the command to the shell.
bool plain_char(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("-_./:,=+@%^", c) != nullptr;
}

// Names the shell resolves before PATH: its keywords, and builtins that differ
// from a program of the same name or have no program at all.
bool shell_builtin(const std::string &w)
{
    static const char *const kNames[] = {
        "!",        ".",    ":",        "alias",  "bg",    "break",   "case",  "cd",    "command",
        "continue", "do",   "done",     "elif",   "else",  "esac",    "eval",  "exec",  "exit",
        "export",   "fc",   "fg",       "fi",     "for",   "getopts", "hash",  "if",    "jobs",
        "local",    "read", "readonly", "return", "set",   "shift",   "test",  "[",     "then",
        "times",    "trap", "type",     "ulimit", "umask", "unalias", "unset", "until", "wait",
        "while",    "echo", "printf",   "kill",   "pwd",   "true",    "false"};
    for (const char *n : kNames)
        if (w == n) return true;
    return false;
}

struct Argv {
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    explicit Argv(std::vector<std::string> w) : words(std::move(w))
    {
        for (auto &word : words)
            ptrs.push_back(word.data());
        ptrs.push_back(nullptr);
    }
};

struct FileActions {
    posix_spawn_file_actions_t actions;
    bool used = false;
    explicit FileActions(int stdout_fd)
    {
        if (stdout_fd < 0) return;
        posix_spawn_file_actions_init(&actions);
        used = true;
        // dup2 clears close-on-exec on the child's standard output only.
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    }
    ~FileActions()
    {
        if (used) posix_spawn_file_actions_destroy(&actions);
    }
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;
    const posix_spawn_file_actions_t *get() const { return used ? &actions : nullptr; }
};

}  // namespace

bool plain_words(const char *cmd, std::vector<std::string> &words)
{
    words.clear();
    if (!cmd) return false;
    std::string word;
    for (const char *p = cmd;; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\0') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            if (*p == '\0') break;
            continue;
        }
        if (!plain_char(*p)) return false;
        word += *p;
    }
    // A leading NAME=value is an assignment for the shell to make.
    return !words.empty() && !shell_builtin(words[0]) && words[0].find('=') == std::string::npos;
}

pid_t spawn_command(const char *cmd, int stdout_fd)
{
    if (!cmd) return -1;
    FileActions actions(stdout_fd);
    pid_t pid = -1;
    std::vector<std::string> words;
    if (plain_words(cmd, words)) {
        Argv argv(std::move(words));
        if (posix_spawnp(&pid, argv.ptrs[0], actions.get(), nullptr, argv.ptrs.data(), environ) ==
            0)
            return pid;
    }
    Argv argv({"sh", "-c", cmd});
    if (posix_spawn(&pid, "/bin/sh", actions.get(), nullptr, argv.ptrs.data(), environ) != 0)
        return -1;
    return pid;
}

int wait_command(pid_t pid)
{
    if (pid < 0) return -1;
    int status = 0;
    return retry_eintr([&] { return ::waitpid(pid, &status, 0); }) == pid ? status : -1;
}

int run_command(const char *cmd)
{
    return wait_command(spawn_command(cmd));
}

}  // namespace base
