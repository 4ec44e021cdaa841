#include "command_runner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace nexcommand {
namespace {

// Characters that mean nothing to the shell inside a word. Everything else
// (quotes, backslash, $, `, |, &, ;, <, >, (, ), globs, ~, #, {, }, !, line
// breaks) hands the command to the shell.
bool plain_char(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("-_./:,=+@%^", c) != nullptr;
}

// Names the shell resolves before PATH: its keywords and builtins that differ
// from a program of the same name or have no program at all.
bool shell_word(const std::string &w)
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
    bool shell = false;
    explicit Argv(const char *cmd)
    {
        shell = !plain_words(cmd, words);
        if (shell) words = {"sh", "-c", cmd ? cmd : ""};
        for (auto &w : words)
            ptrs.push_back(w.data());
        ptrs.push_back(nullptr);
    }
};

// The shell by its fixed path, a plain command through PATH.
pid_t spawn(const Argv &argv, const posix_spawn_file_actions_t *actions)
{
    pid_t pid = -1;
    int rc = argv.shell
                 ? posix_spawn(&pid, "/bin/sh", actions, nullptr, argv.ptrs.data(), environ)
                 : posix_spawnp(&pid, argv.ptrs[0], actions, nullptr, argv.ptrs.data(), environ);
    return rc == 0 ? pid : -1;
}

// Waits for pid. A daemon that ignores SIGCHLD has its children reaped by the
// kernel: waitpid then returns ECHILD once the child is gone.
int wait_for(pid_t pid)
{
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return status;
        if (errno != EINTR) return -1;
    }
}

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
    if (words.empty() || shell_word(words[0]) || words[0].find('=') != std::string::npos)
        return false;
    return true;
}

int run(const char *cmd)
{
    Argv argv(cmd);
    pid_t pid = spawn(argv, nullptr);
    return pid < 0 ? -1 : wait_for(pid);
}

OutputPipe::OutputPipe(const char *cmd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's standard output only.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    Argv argv(cmd);
    pid_ = spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid_ < 0 || !(f_ = ::fdopen(fds[0], "r"))) {
        ::close(fds[0]);
        if (pid_ >= 0) wait_for(pid_);
        pid_ = -1;
    }
}

int OutputPipe::close()
{
    if (f_) std::fclose(f_);
    f_ = nullptr;
    int status = pid_ >= 0 ? wait_for(pid_) : -1;
    pid_ = -1;
    return status;
}

OutputPipe::~OutputPipe()
{
    close();
}

}  // namespace nexcommand
