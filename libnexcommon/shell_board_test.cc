// Shell commands and processes, run inside a board.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nexcommon_test;

namespace {

// The command is 600 characters, but the test expects only its first 511 to reach the shell, while
// the return value is still the full formatted length of 600. The prefix is 25 characters, so echo
// writes 511 - 25 = 486 'a's.
TEST(DoSystemCmd, CutsAt511AndReportsTheFullLength)
{
    const std::string prefix = "exec >/tmp/cut.out; echo ";
    const std::string cmd = prefix + std::string(600 - prefix.size(), 'a');
    EXPECT_EQ(600, doSystemCmdComlib("%s", cmd.c_str()));
    EXPECT_EQ(std::string(511 - prefix.size(), 'a') + "\n", read_file("/tmp/cut.out"));
}

TEST(DoSystemCmd, EchoesOnlyWithTheMarkerFile)
{
    // The command text is echoed to stdout only while /tmp/cmdprintout exists, so the marker is
    // removed first to keep a leftover from an earlier run from changing the first capture.
    unlink("/tmp/cmdprintout");
    testing::internal::CaptureStdout();
    doSystemCmdComlib("echo %s", "ran");
    EXPECT_EQ("ran\n", testing::internal::GetCapturedStdout());

    // With the marker present, both calls print "echo ..." before running. The
    // doSysCmdOutbufComlib output lands in the buffer, not on stdout, so stdout shows only its
    // command text.
    write_file("/tmp/cmdprintout", "");
    testing::internal::CaptureStdout();
    doSystemCmdComlib("echo %s", "ran");
    char out[16];
    doSysCmdOutbufComlib(out, sizeof out, "echo %d", 42);
    EXPECT_EQ("echo ran\nran\necho 42\n", testing::internal::GetCapturedStdout());
    EXPECT_STREQ("42\n", out);
    unlink("/tmp/cmdprintout");
}

TEST(DoShell, DropsTheChunkThatDoesNotFitAndAllAfterIt)
{
    // Output is taken in chunks of at most 255 bytes. A chunk of n bytes is kept only while n plus
    // a terminator fits; the first chunk that does not fit is dropped with all after it. rc is the
    // number of bytes kept. For example, 4 + 8 + 1 > 10, so only "abc\n" stays, and 62 + 2 + 1 >
    // 64 ends the "yes" case at 62.
    struct Case {
        const char *cmd;
        int outsize;
        int rc;
        std::string out;
    } cases[] = {
        {"printf 'abc\\nabcdefg\\n'", 10, 4, "abc\n"},
        {"printf 'abc\\n'", 5, 4, "abc\n"},
        {"printf 'abc\\n'", 4, 0, ""},
        {"head -c 300 /dev/zero | tr '\\0' x", 100, 0, ""},  // first 255-chunk too big
        {"head -c 300 /dev/zero | tr '\\0' x", 400, 300, std::string(300, 'x')},
        {"true", 10, 0, ""},
        {"yes | head -c 100000", 64, 62, ""},  // the pipe is closed early, no hang
    };
    for (const Case &c : cases) {
        std::string out(512, '#');
        EXPECT_EQ(c.rc, doShellComlib(c.cmd, out.data(), c.outsize)) << c.cmd;
        // An empty expected text skips the content check, so the "yes" case checks only its length
        // and terminator.
        if (!c.out.empty()) {
            EXPECT_EQ(c.out, out.c_str()) << c.cmd;
        }
        EXPECT_EQ('\0', out[static_cast<std::size_t>(c.rc)]) << c.cmd;
    }
}

// A child whose short name holds ") " and lower-case letters; it waits for a
// signal.
pid_t spawn_named(const char *comm)
{
    pid_t pid = fork();
    if (pid == 0) {
        // PR_SET_NAME sets the kernel's short command name that the lookups compare against. The
        // pause loop keeps the child alive until a signal ends it.
        prctl(PR_SET_NAME, comm);
        for (;;)
            pause();
    }
    // In the parent this is the child's pid, or -1 when fork fails, which ASSERT_GT rejects.
    return pid;
}

TEST(Processes, FoundCaseInsensitivelyUpToTheLastParenthesis)
{
    pid_t child = spawn_named("nex) probe");
    ASSERT_GT(child, 0);
    // The child may not have renamed itself yet: the lookup scans five times.
    int found = 0;
    // Up to 100 lookups give the child time to finish renaming itself, and the loop stops at the
    // first success.
    for (int i = 0; i < 100 && found != child; ++i)
        found = getProcPidComlib("NEX) PROBE");
    EXPECT_EQ(child, found);
    EXPECT_EQ(1, checkAppExistComlib("nex) probe"));
    // A leading part of the name does not match. The whole name is compared case-insensitively,
    // and the ") " inside it does not end the name early.
    EXPECT_EQ(0, getProcPidComlib("nex)"));
    EXPECT_EQ(0, checkAppExistComlib("no-such-proc"));
    // With no matching process, sendSignalComlib reports 0 and signals nothing.
    EXPECT_EQ(0, sendSignalComlib("no-such-proc", SIGTERM));

    // The mixed-case name still finds the child. waitpid then shows that SIGTERM, not some other
    // cause, ended it.
    EXPECT_EQ(1, sendSignalComlib("Nex) Probe", SIGTERM));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
}

TEST(Files, ExistenceModulesAndPidFiles)
{
    write_file("/tmp/exists", "x");
    EXPECT_EQ(1, checkFileExistComlib("/tmp/exists"));
    // Directories count as existing, and a null path gives 0 instead of failing.
    EXPECT_EQ(1, checkFileExistComlib("/tmp"));
    EXPECT_EQ(0, checkFileExistComlib("/tmp/absent"));
    EXPECT_EQ(0, checkFileExistComlib(nullptr));

    // The earlier content is longer than a pid, so the exact comparison below proves the file is
    // truncated and written without a newline.
    write_file("/var/run/nexprobe.pid", "a much longer earlier content\n");
    EXPECT_EQ(0, writeProPidComlib("nexprobe"));
    EXPECT_EQ(std::to_string(getpid()), read_file("/var/run/nexprobe.pid"));
    // Here the path is "/var/run/" + 115 characters + ".pid" = 128 characters, and with its
    // terminator it no longer fits.
    EXPECT_EQ(-1, writeProPidComlib(std::string(115, 'n').c_str()));  // path over 128 bytes
    EXPECT_EQ(-1, writeProPidComlib("no/such/dir"));

    // Whole-name equality against the kernel's own module list.
    std::string modules = read_file("/proc/modules");
    if (!modules.empty()) {
        std::string first = modules.substr(0, modules.find(' '));
        EXPECT_EQ(1, checkModuleExistComlib(first.c_str()));
        // The first module's name minus its last character is tested only when no module has
        // exactly that shorter name, which shows that a leading part alone is not a match.
        std::string prefix = first.substr(0, first.size() - 1);
        if (modules.find("\n" + prefix + " ") == std::string::npos &&
            modules.find(prefix + " ") != 0) {
            EXPECT_EQ(0, checkModuleExistComlib(prefix.c_str()));
        }
    }
    EXPECT_EQ(0, checkModuleExistComlib("no_such_module"));
}

TEST(Files, CommandLogEntries)
{
    unlink("/tmp/cmd.log");
    EXPECT_EQ(1, logCmdComlib("uci commit"));
    EXPECT_EQ(1, logCmdComlib("reboot"));
    // Each entry takes three lines: an empty one, the ctime text and the indented command, so two
    // entries make six, with got[3] and got[4] starting the second entry.
    std::vector<std::string> got = lines(read_file("/tmp/cmd.log"));
    ASSERT_EQ(6u, got.size());
    EXPECT_EQ("", got[0]);
    // The ctime text without its trailing newline is always 24 characters.
    EXPECT_EQ(24u, got[1].size());  // ctime text, e.g. "Sun Dec 13 14:25:38 2026"
    EXPECT_EQ("     uci commit", got[2]);
    EXPECT_EQ("     reboot", got[5]);
}

TEST(Daemon, ChildDetachesIntoANewSessionAtRoot)
{
    unlink("/tmp/daemon.out");
    // daemonInitComlib runs in a forked child so the test process itself never detaches. waitpid
    // sees only the side that exits 0, while the detached process carries on and reports through
    // the file.
    pid_t child = fork();
    if (child == 0) {
        if (chdir("/tmp") != 0) _exit(3);
        if (daemonInitComlib() != 0) _exit(2);
        char cwd[64] = {};
        if (!getcwd(cwd, sizeof cwd)) _exit(4);
        // The report is "1" for a session leader, then the working directory, then the previous
        // umask returned by umask(0).
        std::string report =
            std::to_string(getsid(0) == getpid()) + " " + cwd + " " + std::to_string(umask(0));
        write_file("/tmp/daemon.tmp", report);
        // rename makes the report appear whole, so the polling loop never reads a half-written
        // file.
        rename("/tmp/daemon.tmp", "/tmp/daemon.out");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));  // the parent side exits 0
    // Up to 10 s: the emulated build on a busy machine may take seconds.
    for (int i = 0; i < 1000 && access("/tmp/daemon.out", F_OK) != 0; ++i)
        usleep(10000);
    EXPECT_EQ("1 / 0", read_file("/tmp/daemon.out"));
}

}  // namespace
