// Starting the commands the libraries and daemons run. A command that is plain
// words (no quoting, expansion, redirection, pipes, lists, assignments or
// shell builtins) starts directly with posix_spawnp, found on PATH as the
// shell would find it; any other command runs as "/bin/sh -c COMMAND". Either
// way the caller is never forked (posix_spawn starts the child without
// copying the caller's memory), and the command runs anew on every call.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace base {

// The words of cmd when it needs no shell; false when it does (or is empty).
bool plain_words(const char *cmd, std::vector<std::string> &words);

// Starts cmd with the caller's standard streams, its standard output on
// stdout_fd when that is not negative. The child's pid, or -1. A plain command
// that cannot be started goes to the shell, which reports it as the shell
// always did ("not found") and exits 127.
pid_t spawn_command(const char *cmd, int stdout_fd = -1);

// Waits for pid. The wait status, or -1 (also when the caller ignores
// SIGCHLD and the kernel has reaped the child already).
int wait_command(pid_t pid);

// spawn_command and wait_command: like system(cmd). A command that only
// signals processes by name (`killall [-q] [-SIGNAL] NAME...`) is done without
// a process, with killall's effect and exit status: every process of that
// name (but the caller) gets the signal, and none is no error.
int run_command(const char *cmd);

}  // namespace base
