// The uci command run as a program against a scratch config dir and the
// board's default save dir, compared with golden output. Runs inside a board
// only (tests/in-board): the command reads and writes /tmp/.uci.
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Args = std::vector<std::string>;

const char kNetwork[] =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\tlist dns '1.1.1.1'\n"
    "\tlist dns 'a b'\n"
    "\n"
    "config interface 'wan'\n"
    "\toption proto 'dhcp'\n";

// Two anonymous sections of one type with no blank line between them: @redirect[0] is web, and
// @redirect[1] or @redirect[-1] is ssh. The commit test compares this file byte for byte to show
// that a package with nothing staged keeps its exact text.
const char kFirewall[] =
    "config redirect\n"
    "\toption name 'web'\n"
    "config redirect\n"
    "\toption name 'ssh'\n";

// status stays -1 unless the child was reaped and exited normally, so a run killed by a signal
// matches no golden status.
struct Result {
    std::string out, err;
    int status = -1;
};

// The command's default staging dir is shared by the whole board. Changes staged by one run are
// read by the next one without -P, so it is removed before and after each test.
const char kSaveDir[] = "/tmp/.uci";

class UciCommand : public ::testing::Test {
protected:
    // Rewrites both config files and empties both save dirs, so GoldenCases calls it again before
    // every case to restart from the same state.
    void SetUp() override
    {
        // Without BOARD_ROOT the test stops here, before anything touches /tmp/.uci.
        ASSERT_NE(std::getenv("BOARD_ROOT"), nullptr) << "runs inside a board: tests/in-board";
        ASSERT_FALSE(dir_.path().empty());
        conf_ = dir_.sub("config");
        // other_ is the second save dir that the -P and -p cases name through @OTHER@. It is
        // emptied too, so staging from one case cannot show up in the next.
        other_ = dir_.sub("other");
        TestDir::write(conf_ + "/network", kNetwork);
        TestDir::write(conf_ + "/firewall", kFirewall);
        std::filesystem::remove_all(kSaveDir);
        std::filesystem::remove_all(other_);
    }

    void TearDown() override { std::filesystem::remove_all(kSaveDir); }

    // Runs uci -c CONF ARGS... with input on standard input; @OTHER@ in an
    // argument stands for a second save dir.
    Result run(const Args &args, const std::string &input = "")
    {
        // Standard input, output and error go through files that the parent reads only after the
        // child has exited. Opening them with O_TRUNC means a result never carries an earlier
        // run's text.
        const std::string in = dir_.path() + "/in", out = dir_.path() + "/out",
                          err = dir_.path() + "/err";
        TestDir::write(in, input);
        // -c conf_ always comes first, so options in a case's args such as -X or -P follow it and
        // are still parsed, because they come before the command.
        std::vector<std::string> argv = {UCI_BIN, "-c", conf_};
        for (const auto &a : args)
            argv.push_back(expand(a));
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char *> cargv;
            for (auto &a : argv)
                cargv.push_back(a.data());
            cargv.push_back(nullptr);
            // The array order matches descriptors 0, 1 and 2, so the loop makes in, out and err
            // the child's standard input, output and error.
            int fds[] = {open(in.c_str(), O_RDONLY),
                         open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            for (int i = 0; i < 3; ++i)
                dup2(fds[i], i);
            execv(cargv[0], cargv.data());
            // execv returns only when it fails. _exit skips the parent's exit handlers in the
            // child and shows up as status 127.
            _exit(127);
        }
        Result r;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            r.status = WEXITSTATUS(status);
        // Output is read even when the run failed, so a failing case shows what the command
        // printed.
        r.out = TestDir::read(out);
        r.err = TestDir::read(err);
        return r;
    }

    // Replaces every occurrence of each marker; 6 and 7 are the lengths of "@CONF@" and "@OTHER@".
    // For example, "@OTHER@/" becomes other_ followed by "/".
    std::string expand(std::string s) const
    {
        for (size_t at; (at = s.find("@CONF@")) != std::string::npos;)
            s.replace(at, 6, conf_);
        for (size_t at; (at = s.find("@OTHER@")) != std::string::npos;)
            s.replace(at, 7, other_);
        return s;
    }

    TestDir dir_;
    std::string conf_, other_;
};

// setup steps run first and each must exit 0. args then runs with input on standard input, and
// out, err and status are compared with it; err is passed through expand first, so it may name
// @CONF@ or @OTHER@.
struct Case {
    const char *what;
    std::vector<Args> setup;  // each must succeed
    Args args;
    const char *input;
    const char *out;
    const char *err;
    int status;
};

// Only this first line of the usage text is pinned; the rest may change without breaking any case.
// Its status is 255, the usage exit status.
const char kUsageStart[] = "Usage: uci [<options>] <command> [<arguments>]\n";

// Each case starts from a fresh SetUp, so it sees only its own setup's staged changes. The -p
// cases name one directory under two spellings and expect its changes once, and a commit through
// such a -p adds the list item x only once.
const Case kCases[] = {
    {"show package",
     {},
     {"show", "network"},
     "",
     "network.lan=interface\n"
     "network.lan.proto='static'\n"
     "network.lan.dns='1.1.1.1' 'a b'\n"
     "network.wan=interface\n"
     "network.wan.proto='dhcp'\n",
     "",
     0},
    {"show anonymous section by negative index",
     {},
     {"show", "firewall.@redirect[-1]"},
     "",
     "firewall.cfg023837=redirect\nfirewall.cfg023837.name='ssh'\n",
     "",
     0},
    {"show real names with -X",
     {},
     {"-X", "show", "firewall.@redirect[0].name"},
     "",
     "firewall.cfg013837.name='web'\n",
     "",
     0},
    // Items separated by blanks; one holding a blank in single quotes.
    {"get list", {}, {"get", "network.lan.dns"}, "", "1.1.1.1 'a b'\n", "", 0},
    {"get section type", {}, {"get", "network.wan"}, "", "interface\n", "", 0},
    {"get missing option", {}, {"get", "network.lan.nope"}, "", "", "uci: Entry not found\n", 1},
    {"get missing package", {}, {"get", "nosuch.lan.proto"}, "", "", "uci: Entry not found\n", 1},
    {"get malformed reference (a fourth part)",
     {},
     {"get", "network.lan.proto.x"},
     "",
     "",
     "uci: Parse error\n",
     1},
    {"quiet error", {}, {"-q", "get", "network.lan.nope"}, "", "", "", 1},
    {"set then get",
     {{"set", "network.lan.proto=dhcp"}},
     {"get", "network.lan.proto"},
     "",
     "dhcp\n",
     "",
     0},
    {"set with empty value deletes",
     {{"set", "network.lan.proto="}},
     {"show", "network.lan"},
     "",
     "network.lan=interface\nnetwork.lan.dns='1.1.1.1' 'a b'\n",
     "",
     0},
    {"set of an over-long value",
     {},
     {"set", std::string("network.lan.proto=") + std::string(20000, 'x')},
     "",
     "",
     "uci: Invalid argument\n",
     1},
    {"set in missing section",
     {},
     {"set", "network.nosec.x=1"},
     "",
     "",
     "uci: Invalid argument\n",
     1},
    {"set creates named section",
     {{"set", "network.guest=interface"}},
     {"show", "network.guest"},
     "",
     "network.guest=interface\n",
     "",
     0},
    {"add prints the generated name",
     {},
     {"add", "firewall", "redirect"},
     "",
     "cfg033837\n",
     "",
     0},
    {"added section takes the next index",
     {{"add", "firewall", "redirect"}, {"set", "firewall.@redirect[-1].name=ftp"}},
     {"show", "firewall.@redirect[2]"},
     "",
     "firewall.cfg033837=redirect\nfirewall.cfg033837.name='ftp'\n",
     "",
     0},
    {"changes of every kind",
     {{"set", "network.lan.proto=it's"},
      {"add_list", "network.lan.dns=x"},
      {"del_list", "network.lan.dns=a b"},
      {"delete", "network.wan.proto"},
      {"rename", "network.wan=up"},
      {"reorder", "network.up=0"},
      {"add", "network", "alias"},
      {"delete", "network.lan"}},
     {"changes"},
     "",
     "network.lan.proto='it'\\''s'\n"
     "network.lan.dns+='x'\n"
     "network.lan.dns-='a b'\n"
     "-network.wan.proto\n"
     "network.wan='up'\n"
     "network.up='0'\n"
     "network.cfg034d8f='alias'\n"
     "-network.lan\n",
     "",
     0},
    {"changes name sections by their real names",
     {{"set", "firewall.@redirect[1].name=x"}, {"add", "firewall", "redirect"}},
     {"changes"},
     "",
     "firewall.cfg023837.name='x'\nfirewall.cfg033837='redirect'\n",
     "",
     0},
    {"-p naming the save dir reads it once",
     {{"add_list", "network.lan.dns=x"}},
     {"-p", "/tmp/.uci/", "-p", "/tmp/../tmp/.uci", "changes"},
     "",
     "network.lan.dns+='x'\n",
     "",
     0},
    {"a commit with -p naming the save dir adds a list item once",
     {{"add_list", "network.lan.dns=x"}, {"-p", "/tmp/.uci", "commit"}},
     {"get", "network.lan.dns"},
     "",
     "1.1.1.1 'a b' x\n",
     "",
     0},
    {"-p naming a dir already read reads it once",
     {{"-P", "@OTHER@", "add_list", "network.lan.dns=x"}},
     {"-p", "@OTHER@", "-p", "@OTHER@/", "get", "network.lan.dns"},
     "",
     "1.1.1.1 'a b' x\n",
     "",
     0},
    {"-P saves elsewhere and reads the default save dir first",
     {{"set", "network.lan.proto=dhcp"}, {"-P", "@OTHER@", "add_list", "network.lan.dns=x"}},
     {"-P", "@OTHER@", "changes"},
     "",
     "network.lan.proto='dhcp'\nnetwork.lan.dns+='x'\n",
     "",
     0},
    {"changes saved with -P stay out of the default save dir",
     {{"set", "network.lan.proto=dhcp"}, {"-P", "@OTHER@", "add_list", "network.lan.dns=x"}},
     {"changes"},
     "",
     "network.lan.proto='dhcp'\n",
     "",
     0},
    {"changes with -X name sections as staged",
     {{"set", "firewall.@redirect[1].name=x"}},
     {"-X", "changes"},
     "",
     "firewall.cfg023837.name='x'\n",
     "",
     0},
    {"revert drops staged changes",
     {{"set", "network.lan.proto=dhcp"}, {"revert", "network.lan"}},
     {"changes", "network"},
     "",
     "",
     "",
     0},
    {"rename section",
     {{"rename", "network.lan=home"}},
     {"get", "network.home.proto"},
     "",
     "static\n",
     "",
     0},
    {"reorder section",
     {{"reorder", "network.wan=0"}},
     {"show", "network.@interface[0]"},
     "",
     "network.wan=interface\nnetwork.wan.proto='dhcp'\n",
     "",
     0},
    {"del_list removes item",
     {{"del_list", "network.lan.dns=a b"}},
     {"get", "network.lan.dns"},
     "",
     "1.1.1.1\n",
     "",
     0},
    {"export",
     {},
     {"export", "firewall"},
     "",
     "package firewall\n\nconfig redirect\n\toption name 'web'\n\n"
     "config redirect\n\toption name 'ssh'\n\n",
     "",
     0},
    {"import of empty input makes an empty package",
     {{"import", "system"}},
     {"show", "system"},
     "",
     "",
     "",
     0},
    {"import needs a package name",
     {},
     {"import"},
     "config system\n",
     "",
     "uci: Invalid argument\n",
     1},
    {"import reports parse errors",
     {},
     {"import", "system"},
     "config system\noption x\n",
     "",
     "uci: Parse error (missing value in standard input) at line 2, byte 1\n",
     1},
    {"batch",
     {},
     {"batch"},
     "set network.lan.proto='a b'\n# comment\ncommit network\nget network.lan.proto\n",
     "a b\n",
     "",
     0},
    // Inside double quotes a backslash stands for the character after it.
    {"batch quoting as in the shell",
     {},
     {"batch"},
     "set network.lan.proto='a'\"b\"c\n"
     "set network.lan.two='first\nsecond'\n"
     "set network.lan.cont=\"x\\\ny\"\n"
     "set network.lan.raw='\\\n\\t'\\'\"\\t\"\n"
     "show network.lan\n",
     "network.lan=interface\n"
     "network.lan.proto='abc'\n"
     "network.lan.dns='1.1.1.1' 'a b'\n"
     "network.lan.two='first\nsecond'\n"
     "network.lan.cont='xy'\n"
     "network.lan.raw='\\\n\\t'\\''t'\n",
     "",
     0},
    {"batch reports errors and goes on, and succeeds",
     {},
     {"batch"},
     "get network.lan.nope\nget\nget a b c\nfrob x\nget network.wan.proto\n",
     "dhcp\n",
     "uci: Entry not found\nUnknown command\nToo many arguments\nUnknown command\n",
     0},
    {"unknown command", {}, {"frobnicate"}, "", "", kUsageStart, 255},
    {"wrong argument count", {}, {"get"}, "", "", kUsageStart, 255},
    {"unknown option", {}, {"-z", "show"}, "", "", kUsageStart, 255},
};

// SCOPED_TRACE labels every failure with the case's description. A failing setup step is an
// ASSERT, so it ends the whole test rather than just that case.
TEST_F(UciCommand, GoldenCases)
{
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        // gtest calls SetUp once per TEST_F, so it is called by hand here for each case.
        SetUp();  // fresh files and staging for every case
        for (const auto &step : c.setup)
            ASSERT_EQ(run(step).status, 0);
        Result r = run(c.args, c.input);
        EXPECT_EQ(r.out, c.out);
        // For a usage case only err up to and including its first newline is compared. If err has
        // no newline, find returns npos, npos + 1 wraps to 0 and the empty substring fails the
        // match.
        if (std::string(c.err) == kUsageStart)
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
        else
            EXPECT_EQ(r.err, expand(c.err));
        EXPECT_EQ(r.status, c.status);
    }
}

// After commit the file opens with a blank line and each section is preceded by one. The quote in
// a'b is written as 'a'\''b', and empty changes output shows that commit cleared staging.
TEST_F(UciCommand, CommitWritesFileAndLibraryFormat)
{
    ASSERT_EQ(run({"set", "network.lan.proto=a'b"}).status, 0);
    ASSERT_EQ(run({"add", "network", "alias"}).status, 0);
    ASSERT_EQ(run({"commit"}).status, 0);
    EXPECT_EQ(TestDir::read(conf_ + "/network"),
              "\nconfig interface 'lan'\n\toption proto 'a'\\''b'\n"
              "\tlist dns '1.1.1.1'\n\tlist dns 'a b'\n"
              "\nconfig interface 'wan'\n\toption proto 'dhcp'\n"
              "\nconfig alias\n"
              "\n");
    EXPECT_EQ(TestDir::read(conf_ + "/firewall"), kFirewall);  // nothing staged: untouched
    EXPECT_EQ(run({"changes"}).out, "");
}

TEST_F(UciCommand, CommitWithSaveDirOptionChangesNothing)
{
    ASSERT_EQ(run({"set", "network.lan.proto=dhcp"}).status, 0);
    ASSERT_EQ(run({"-P", other_, "set", "network.wan.proto=none"}).status, 0);
    // A change is staged under other_ as one line per change, in the same form that changes
    // prints.
    EXPECT_EQ(TestDir::read(other_ + "/network"), "network.wan.proto='none'\n");
    // Under -P, commit exits 0 without a message and leaves the config file as it was. The -P
    // changes listing shows the default save dir's change before the one staged under other_.
    Result r = run({"-P", other_, "commit", "network"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TestDir::read(conf_ + "/network"), kNetwork);
    EXPECT_EQ(run({"-P", other_, "changes"}).out,
              "network.lan.proto='dhcp'\nnetwork.wan.proto='none'\n");
}

TEST_F(UciCommand, ImportReplacesPackage)
{
    // No package name is given, so the name comes from the "package" line of the input, and the
    // imported section replaces the two redirects.
    Result r = run({"import"}, "package firewall\nconfig zone 'lan'\n\toption input ACCEPT\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run({"show", "firewall"}).out, "firewall.lan=zone\nfirewall.lan.input='ACCEPT'\n");
}

// A parse error names the file and line. show without a package still prints every other package
// but exits 1, and a set into the broken package fails without rewriting it.
TEST_F(UciCommand, MalformedPackageFailsAloneNamingFileAndLine)
{
    TestDir::write(conf_ + "/broken", "config a\nbogus line\n");
    const std::string msg =
        "uci: Parse error (invalid command in " + conf_ + "/broken) at line 2, byte 1\n";
    Result one = run({"show", "broken"});
    EXPECT_EQ(one.err, msg);
    EXPECT_EQ(one.status, 1);
    Result all = run({"show"});
    EXPECT_EQ(all.err, msg);
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.out.find("firewall.@redirect[0].name='web'"), std::string::npos);
    EXPECT_NE(all.out.find("network.wan.proto='dhcp'"), std::string::npos);
    // A write to the broken package fails and leaves the file alone.
    EXPECT_EQ(run({"set", "broken.x=a"}).status, 1);
    EXPECT_EQ(TestDir::read(conf_ + "/broken"), "config a\nbogus line\n");
}

}  // namespace
