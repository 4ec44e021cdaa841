#include "command.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace
