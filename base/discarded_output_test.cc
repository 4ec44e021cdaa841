#include "discarded_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Asks in a fresh child whose standard output is `fd`, so the kept answer of
// this process does not count.
bool discarded_with_stdout(int fd)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (dup2(fd, STDOUT_FILENO) < 0) _exit(2);
        _exit(base::stdout_discarded() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DiscardedOutput, OnlyTheNullDeviceCounts)
{
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int zero_fd = open("/dev/zero", O_WRONLY | O_CLOEXEC);  // a character device too
    int pipe_fds[2];
    ASSERT_GE(null_fd, 0);
    ASSERT_GE(zero_fd, 0);
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    EXPECT_TRUE(discarded_with_stdout(null_fd));
    EXPECT_FALSE(discarded_with_stdout(zero_fd));
    EXPECT_FALSE(discarded_with_stdout(pipe_fds[1]));
    close(null_fd);
    close(zero_fd);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

}  // namespace
