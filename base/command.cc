#include "command.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "eintr.h"
#include "unique_fd.h"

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

// The kernel keeps 15 characters of a process's name; a longer name needs the
// command line to tell processes apart, which is the real killall's work.
constexpr std::size_t kCommLength = 15;

// "USR2", "SIGUSR2" or "12" as a signal number; 0 when it is none of those.
int signal_number(const char *text)
{
    if (*text >= '0' && *text <= '9') {
        int n = 0;
        for (; *text >= '0' && *text <= '9' && n < 100; ++text)
            n = n * 10 + (*text - '0');
        return *text == '\0' && n > 0 && n < NSIG ? n : 0;
    }
    if (std::strncmp(text, "SIG", 3) == 0) text += 3;
    static const struct {
        const char *name;
        int number;
    } kSignals[] = {{"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"KILL", SIGKILL},
                    {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM}, {"TERM", SIGTERM},
                    {"CONT", SIGCONT}, {"STOP", SIGSTOP}, {"TSTP", SIGTSTP}};
    for (const auto &s : kSignals)
        if (std::strcmp(text, s.name) == 0) return s.number;
    return 0;
}

// The name a /proc/PID/stat line gives its process (between the first "(" and
// the last ")"), or an empty view.
std::string_view stat_name(std::string_view line)
{
    std::size_t open = line.find('(');
    std::size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    return line.substr(open + 1, close - open - 1);
}

// `killall [-q] [-SIGNAL] NAME...` done here instead of in a process: every
// process (but this one) whose name is one of the NAMEs gets the signal
// (TERM by default). Returns the wait status killall would give (exit 0 when
// each name matched a process, else 1), or nothing when the command is one
// this does not take on: other options, a long name, or a name that matched
// nothing without -q (the real killall's message is then part of the effect).
std::optional<int> signal_by_name(const std::vector<std::string> &words)
{
    if (words.empty() || words[0] != "killall") return std::nullopt;
    bool quiet = false;
    int sig = SIGTERM;
    std::size_t i = 1;
    for (; i < words.size() && words[i].size() > 1 && words[i][0] == '-'; ++i) {
        if (words[i] == "-q") {
            quiet = true;
        } else if (int n = signal_number(words[i].c_str() + 1)) {
            sig = n;
        } else {
            return std::nullopt;
        }
    }
    if (i == words.size()) return std::nullopt;
    std::vector<std::string_view> names;
    for (; i < words.size(); ++i) {
        if (words[i].size() > kCommLength || words[i][0] == '-') return std::nullopt;
        names.emplace_back(words[i]);
    }

    DIR *proc = opendir("/proc");
    if (!proc) return std::nullopt;
    std::vector<pid_t> pids;
    std::vector<bool> matched(names.size(), false);
    const pid_t self = getpid();
    while (dirent *e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char path[sizeof e->d_name + sizeof "/stat"];
        std::snprintf(path, sizeof path, "%s/stat", e->d_name);
        UniqueFd fd(retry_eintr([&] { return openat(dirfd(proc), path, O_RDONLY | O_CLOEXEC); }));
        if (!fd) continue;  // gone meanwhile
        char line[128];
        long n = retry_eintr([&] { return ::read(fd.get(), line, sizeof line); });
        if (n <= 0) continue;
        std::string_view name = stat_name(std::string_view(line, static_cast<std::size_t>(n)));
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (name != names[k]) continue;
            pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
            if (pid != self) {
                pids.push_back(pid);
                matched[k] = true;
            }
            break;
        }
    }
    closedir(proc);
    bool all = std::find(matched.begin(), matched.end(), false) == matched.end();
    if (!all && !quiet) return std::nullopt;
    for (pid_t pid : pids)
        ::kill(pid, sig);
    return all ? 0 : 1 << 8;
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
    std::vector<std::string> words;
    if (plain_words(cmd, words))
        if (std::optional<int> status = signal_by_name(words)) return *status;
    return wait_command(spawn_command(cmd));
}

}  // namespace base
