#include "command.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stream.h"

namespace {

TEST(PlainWords, SplitsOnlyWhatNeedsNoShell)
{
    struct Case {
        const char *cmd;
        std::vector<std::string> words;  // empty: the shell runs it
    };
    const Case cases[] = {
        {"ubus call network.device status", {"ubus", "call", "network.device", "status"}},
        {"  iwinfo\twlan0  info ", {"iwinfo", "wlan0", "info"}},
        {"ifconfig br-lan:1 192.168.77.77", {"ifconfig", "br-lan:1", "192.168.77.77"}},
        {"uci set a.b=c", {"uci", "set", "a.b=c"}},
        {"cat /proc/meminfo | grep Mem", {}},
        {"keyd &", {}},
        {"a; b", {}},
        {"echo x", {}},
        {"[ -f x ]", {}},
        {"FOO=1 prog", {}},
        {"prog 'quoted word'", {}},
        {"prog $HOME", {}},
        {"prog > out", {}},
        {"ls *.conf", {}},
        {"prog ~", {}},
        {"a\nb", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words;
        EXPECT_EQ(base::plain_words(c.cmd, words), !c.words.empty()) << c.cmd;
        if (!c.words.empty()) {
            EXPECT_EQ(words, c.words) << c.cmd;
        }
    }
    std::vector<std::string> words;
    EXPECT_FALSE(base::plain_words(nullptr, words));
}

std::string read_all(const char *cmd)
{
    base::UniquePipe p = base::open_pipe(cmd);
    EXPECT_TRUE(p) << cmd;
    std::string out;
    if (!p) return out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

TEST(OpenPipe, ReadsPlainAndShellCommands)
{
    EXPECT_EQ(read_all("printf %s-%s a b"), "a-b");           // builtin: through the shell
    EXPECT_EQ(read_all("/usr/bin/printf %s-%s a b"), "a-b");  // plain: spawned
    EXPECT_EQ(read_all("echo one two | tr o 0"), "0ne tw0\n");
    // A missing program reads as an empty output, as through the shell.
    EXPECT_EQ(read_all("no-such-program-here arg"), "");
}

TEST(OpenPipe, StoppingEarlyEndsAWriterThatNeverStops)
{
    base::UniquePipe p = base::open_pipe("yes");
    ASSERT_TRUE(p);
    char line[8];
    ASSERT_TRUE(std::fgets(line, sizeof line, p.get()));
    EXPECT_STREQ(line, "y\n");
    p.reset();  // returns only once the writer has ended
}

TEST(RunCommand, ReportsTheExitStatus)
{
    struct Case {
        const char *cmd;
        int exit_code;
    };
    const Case cases[] = {
        {"true", 0},
        {"false", 1},
        {"/bin/false", 1},
        {"sh -c 'exit 7'", 7},
        {"no-such-program-here", 127},
    };
    for (const Case &c : cases) {
        int status = base::run_command(c.cmd);
        ASSERT_TRUE(WIFEXITED(status)) << c.cmd;
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.cmd;
    }
    EXPECT_EQ(base::run_command(nullptr), -1);
}

// A child process named name that waits for a signal; returns once the name shows.
pid_t named_child(const char *name)
{
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_NAME, name);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        for (;;)
            pause();
    }
    char c;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    return pid;
}

TEST(RunCommand, SignalsEveryProcessOfANameWithoutStartingOne)
{
    pid_t a = named_child("nexsigtest");
    pid_t b = named_child("nexsigtest");
    pid_t other = named_child("nexsigother");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(other, 0);
    // No killall (nor shell) to be found: only the library's own signalling works.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    int found = base::run_command("killall -q -USR2 nexsigtest");
    int absent = base::run_command("killall -q -USR2 nexsigtest-none");
    int by_number = base::run_command("killall -q -SIGHUP nexsigother");
    setenv("PATH", path.c_str(), 1);

    ASSERT_TRUE(WIFEXITED(found));
    EXPECT_EQ(WEXITSTATUS(found), 0);
    ASSERT_TRUE(WIFEXITED(absent));  // none of that name: killall's status 1, nothing else
    EXPECT_EQ(WEXITSTATUS(absent), 1);
    EXPECT_EQ(WEXITSTATUS(by_number), 0);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGUSR2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST(RunCommand, LeavesOtherKillallFormsToTheProgram)
{
    // Forms it does not take on reach the program (here: none on PATH, so 127):
    // an unknown option, a name longer than the kernel keeps, and a name that
    // matches nothing without -q, whose message is the program's.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    const char *cmds[] = {"killall -w nexsigtest", "killall -q a-name-of-sixteen-ch",
                          "killall nexsigtest-none", "killall -q"};
    std::vector<int> statuses;
    for (const char *cmd : cmds)
        statuses.push_back(base::run_command(cmd));
    setenv("PATH", path.c_str(), 1);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        ASSERT_TRUE(WIFEXITED(statuses[i])) << cmds[i];
        EXPECT_EQ(WEXITSTATUS(statuses[i]), 127) << cmds[i];
    }
}

}  // namespace
