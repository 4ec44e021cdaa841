// The C interface against a scratch config and save directory.
#include "uci.h"

#include "test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The network package every test starts from. It has one named interface section with a string
// option and a two-item list, then the anonymous sections redirect, rule and redirect, so
// @redirect indexes skip the rule between them. It also holds a comment line, a double-quoted
// value and a trailing comment. Several tests compare the config file byte for byte with this text
// to show that nothing was written.
const char kNetwork[] =
    "# site config\n"
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\tlist dns '1.1.1.1'\n"
    "\tlist dns '8.8.8.8'\n"
    "\n"
    "config redirect\n"
    "\toption name 'first'\n"
    "config rule\n"
    "\toption name 'rule0'\n"
    "config redirect\n"
    "\toption name \"second\"  # trailing comment\n";

// Each test gets a new scratch directory with config and save subdirectories, and the network file
// is written into config. Contexts from context() all point at those two directories, so separate
// contexts share state only through files. That is how these tests stand in for other processes.
class Uci : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before anything is written when the scratch directory could not be made.
        ASSERT_FALSE(dir_.path().empty());
        conf_ = dir_.sub("config");
        save_ = dir_.sub("save");
        TestDir::write(conf_ + "/network", kNetwork);
    }

    using Ctx = std::unique_ptr<uci_context, void (*)(uci_context *)>;
    // The returned handle calls uci_free_context when it goes out of scope. The helpers each make
    // their own context, so every helper call loads the package again from disk and sees only
    // saved or committed changes.
    Ctx context()
    {
        Ctx ctx(uci_alloc_context(), uci_free_context);
        uci_set_confdir(ctx.get(), conf_.c_str());
        uci_set_savedir(ctx.get(), save_.c_str());
        return ctx;
    }

    // Looks str up in ctx, keeping the split string alive for the test.
    int lookup(uci_context *ctx, uci_ptr &ptr, const std::string &str, bool extended = true)
    {
        // The ptr fields filled by the lookup are read after the call returns, so the text must
        // outlive ptr. A deque never moves its existing elements when one is appended, so buffers
        // from earlier lookups in the same test stay valid. The explicit '\0' is needed because a
        // vector has no terminator of its own.
        strings_.emplace_back(str.begin(), str.end());
        strings_.back().push_back('\0');
        return uci_lookup_ptr(ctx, &ptr, strings_.back().data(), extended);
    }

    // The value at path in a fresh context: a string, list items joined by
    // "|", or "<none>".
    std::string get(const std::string &path)
    {
        auto ctx = context();
        uci_ptr ptr;
        if (lookup(ctx.get(), ptr, path) != UCI_OK || !ptr.o) return "<none>";
        if (uci_option_type(ptr.o) == UCI_TYPE_STRING) return uci_option_string(ptr.o);
        std::string out;
        for (size_t i = 0; i < uci_option_list_count(ptr.o); ++i)
            out += (i ? "|" : "") + std::string(uci_option_list_item(ptr.o, i));
        return out;
    }

    // Sets path=value in a fresh context and stages it.
    void stage_set(const std::string &assignment)
    {
        auto ctx = context();
        uci_ptr ptr;
        // uci_set changes only this context's tree. The uci_save that follows writes the change to
        // the save directory, which is what makes it visible to later contexts. A failed ASSERT
        // here leaves only this helper, but the test is still marked failed.
        ASSERT_EQ(lookup(ctx.get(), ptr, assignment), UCI_OK) << assignment;
        ASSERT_EQ(uci_set(ctx.get(), &ptr), UCI_OK) << assignment;
        ASSERT_EQ(uci_save(ctx.get(), ptr.p), UCI_OK);
    }

    void commit(const std::string &pkg)
    {
        auto ctx = context();
        uci_ptr ptr;
        ASSERT_EQ(lookup(ctx.get(), ptr, pkg), UCI_OK);
        // A lookup of the bare package name fills only ptr.p, which is all the commit needs. On
        // failure the context's error text is added to the message.
        ASSERT_EQ(uci_commit(ctx.get(), &ptr.p, false), UCI_OK) << uci_error_text(ctx.get());
    }

    TestDir dir_;
    std::string conf_, save_;
    // Backing buffers for every lookup() call in the test, kept until the fixture is destroyed.
    std::deque<std::vector<char>> strings_;
};

// Table of lookup forms. @type[n] counts only sections of that type, and a negative n counts from
// the end, so with two redirects -1 is "second" and -2 is "first". An index out of range, such as
// [2] or [-3], still gives UCI_OK, just with no section. A non-extended lookup rejects the @ form
// with UCI_ERR_INVAL. An unknown package is reported before a malformed section name.
TEST_F(Uci, LookupForms)
{
    struct Case {
        const char *path;
        bool extended;
        // Expected return code; when it is not UCI_OK, the remaining fields are not checked.
        int rc;
        const char *section;  // resolved section name, or null when missing
        const char *value;    // string value, or null when the option is missing
    };
    const Case cases[] = {
        {"network.lan.proto", true, UCI_OK, "lan", "static"},
        {"network.lan.proto", false, UCI_OK, "lan", "static"},
        {"network.@redirect[0].name", true, UCI_OK, "", "first"},
        {"network.@redirect[1].name", true, UCI_OK, "", "second"},
        {"network.@redirect[-1].name", true, UCI_OK, "", "second"},
        {"network.@redirect[-2].name", true, UCI_OK, "", "first"},
        {"network.@rule[0].name", true, UCI_OK, "", "rule0"},
        {"network.@redirect[2].name", true, UCI_OK, nullptr, nullptr},
        {"network.@redirect[-3].name", true, UCI_OK, nullptr, nullptr},
        {"network.lan.missing", true, UCI_OK, "lan", nullptr},
        {"network.nosuch.proto", true, UCI_OK, nullptr, nullptr},
        {"network.@redirect[0].name", false, UCI_ERR_INVAL, nullptr, nullptr},
        {"nosuch.lan.proto", true, UCI_ERR_NOTFOUND, nullptr, nullptr},
        {"network.lan.proto.x", true, UCI_ERR_PARSE, nullptr, nullptr},
        {"network.lan.pro-to", true, UCI_ERR_PARSE, nullptr, nullptr},
        {".lan", true, UCI_ERR_PARSE, nullptr, nullptr},
        {"nosuchpkg.l-an", true, UCI_ERR_NOTFOUND, nullptr, nullptr},  // package first
        {"network..proto", true, UCI_ERR_INVAL, nullptr, nullptr},
        {"network.l-an.proto", true, UCI_ERR_INVAL, nullptr, nullptr},
        {"network.@redirect[x].name", true, UCI_ERR_INVAL, nullptr, nullptr},
        {"network.@redirect.name", true, UCI_ERR_INVAL, nullptr, nullptr},
        {"../etc/network.lan", true, UCI_ERR_PARSE, nullptr, nullptr},
        {"", true, UCI_ERR_PARSE, nullptr, nullptr},
    };
    auto ctx = context();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        uci_ptr ptr;
        // ASSERT stops at the first wrong code, because the checks after it read ptr.
        ASSERT_EQ(lookup(ctx.get(), ptr, c.path, c.extended), c.rc);
        if (c.rc != UCI_OK) continue;
        EXPECT_STREQ(uci_package_name(ptr.p), "network");
        EXPECT_EQ(ptr.s != nullptr, c.section != nullptr);
        // An empty expected section means an anonymous one.
        if (c.section) {
            // Anonymous sections resolve to their generated name.
            EXPECT_STREQ(ptr.section, *c.section ? c.section : uci_section_name(ptr.s));
        }
        ASSERT_EQ(ptr.o != nullptr, c.value != nullptr);
        if (c.value) {
            EXPECT_STREQ(uci_option_string(ptr.o), c.value);
        }
        // In these cases the complete flag is set exactly when the option was found.
        // "network.lan.missing" resolves its section yet leaves the flag clear.
        EXPECT_EQ((ptr.flags & UCI_LOOKUP_COMPLETE) != 0, c.value != nullptr);
    }
}

// The value starts after the first '=' only, so "a=b.c" keeps its later '=' and '.'. No '=' leaves
// the value null, while a trailing '=' gives "". uci_set treats these apart: a null value is
// UCI_ERR_INVAL, and an empty value deletes the option.
TEST_F(Uci, LookupSplitsAssignment)
{
    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto=a=b.c"), UCI_OK);
    EXPECT_STREQ(ptr.package, "network");
    EXPECT_STREQ(ptr.section, "lan");
    EXPECT_STREQ(ptr.option, "proto");
    EXPECT_STREQ(ptr.value, "a=b.c");
    EXPECT_EQ(ptr.target, UCI_TARGET_OPTION);

    // Reusing ptr checks that a new lookup clears the value left by the previous one.
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto"), UCI_OK);
    EXPECT_EQ(ptr.value, nullptr);
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto="), UCI_OK);
    EXPECT_STREQ(ptr.value, "");
}

TEST_F(Uci, ListOptionAndTreeWalk)
{
    EXPECT_EQ(get("network.lan.dns"), "1.1.1.1|8.8.8.8");
    auto ctx = context();
    uci_package *pkg = nullptr;
    ASSERT_EQ(uci_load(ctx.get(), "network", &pkg), UCI_OK);
    std::string walk;
    // Builds TYPE, "*" when anonymous and ":", then each option name followed by ",". Sections and
    // options come out in file order, and the two-item list dns appears once.
    for (uci_section *s = uci_first_section(pkg); s; s = uci_next_section(s)) {
        walk += std::string(uci_section_type(s)) + (uci_section_anonymous(s) ? "*" : "") + ":";
        for (uci_option *o = uci_first_option(s); o; o = uci_next_option(o))
            walk += std::string(uci_option_name(o)) + ",";
    }
    EXPECT_EQ(walk, "interface:proto,dns,redirect*:name,rule*:name,redirect*:name,");
}

TEST_F(Uci, StagedChangesVisibleToNewContextUntilReverted)
{
    stage_set("network.lan.proto=dhcp");
    stage_set("network.wan=interface");
    stage_set("network.wan.ifname=eth1");
    stage_set("network.@redirect[-1].name=last");
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_EQ(get("network.wan.ifname"), "eth1");
    EXPECT_EQ(get("network.@redirect[1].name"), "last");
    // Nothing is committed yet.
    EXPECT_EQ(TestDir::read(conf_ + "/network"), kNetwork);

    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.wan"), UCI_OK);
    ASSERT_EQ(uci_revert(ctx.get(), &ptr), UCI_OK);
    EXPECT_EQ(get("network.wan.ifname"), "<none>");
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
}

// Changes from the added delta path are applied before the save directory's. proto comes from the
// delta file alone. For mtu the delta file's 1500 is overridden by the staged 1400, which is
// applied later. The line that is not a change does not make the lookup fail.
TEST_F(Uci, DeltaPathsAreReadBeforeTheSaveDir)
{
    const std::string delta = dir_.sub("delta");
    TestDir::write(delta + "/network",
                   "network.lan.proto='from delta'\nnetwork.lan.mtu='1500'\nnot a change\n");
    stage_set("network.lan.mtu=1400");
    auto ctx = context();
    // Added before the lookup that loads the package.
    ASSERT_EQ(uci_add_delta_path(ctx.get(), delta.c_str()), UCI_OK);
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto"), UCI_OK);
    EXPECT_STREQ(uci_option_string(ptr.o), "from delta");
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.mtu"), UCI_OK);
    EXPECT_STREQ(uci_option_string(ptr.o), "1400");
}

// A commit applies the delta paths' changes too (before the save dir's, as a
// load does) and leaves their files alone.
TEST_F(Uci, CommitAppliesDeltaPathChanges)
{
    const std::string delta = dir_.sub("delta");
    const std::string staged = "|network.lan.dns='9.9.9.9'\nnetwork.lan.mtu='1500'\n";
    TestDir::write(delta + "/network", staged);
    stage_set("network.lan.proto=dhcp");
    auto ctx = context();
    ASSERT_EQ(uci_add_delta_path(ctx.get(), delta.c_str()), UCI_OK);
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network"), UCI_OK);
    ASSERT_EQ(uci_commit(ctx.get(), &ptr.p, false), UCI_OK);
    const std::string file = TestDir::read(conf_ + "/network");
    EXPECT_NE(file.find("\tlist dns '8.8.8.8'\n\tlist dns '9.9.9.9'\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\toption mtu '1500'\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\toption proto 'dhcp'\n"), std::string::npos) << file;
    // The delta file is left as written, and the save directory's change file is emptied, not
    // removed.
    EXPECT_EQ(TestDir::read(delta + "/network"), staged);
    EXPECT_EQ(TestDir::read(save_ + "/network"), "");
}

TEST_F(Uci, EditsAndTheirErrors)
{
    auto ctx = context();
    uci_ptr ptr;
    // Runs the operation only when the lookup succeeded and otherwise returns the lookup's code,
    // so a row can expect either kind of error. All rows share one context and one ptr.
    auto run = [&](const char *ref, int (*op)(uci_context *, uci_ptr *)) {
        int rc = lookup(ctx.get(), ptr, ref);
        return rc ? rc : op(ctx.get(), &ptr);
    };
    EXPECT_EQ(run("network.nosuch.x=1", uci_set), UCI_ERR_INVAL);
    EXPECT_EQ(run("network.@redirect[5]=redirect", uci_set), UCI_ERR_NOTFOUND);
    EXPECT_EQ(run("network.lan.proto", uci_set), UCI_ERR_INVAL);  // no value
    EXPECT_EQ(run("network.new=bad type", uci_set), UCI_ERR_INVAL);
    EXPECT_EQ(run("network.lan.missing", uci_delete), UCI_ERR_NOTFOUND);
    EXPECT_EQ(run("network.lan.ghost=x", uci_del_list), UCI_OK);  // nothing to remove
    // A new name containing '@' is rejected.
    EXPECT_EQ(run("network.lan.proto=@redirect", uci_rename), UCI_ERR_INVAL);
    // Section names and section types are separate, so lan may be renamed rule0 although a rule
    // section already holds that text as an option value. All later rows use the new name.
    EXPECT_EQ(run("network.lan=rule0", uci_rename), UCI_OK);
    // An option named proto already exists in the section.
    EXPECT_EQ(run("network.rule0.dns=proto", uci_rename), UCI_ERR_DUPLICATE);
    EXPECT_STRNE(uci_error_text(ctx.get()), "");

    EXPECT_EQ(run("network.rule0.empty=x", uci_set), UCI_OK);
    EXPECT_EQ(run("network.rule0.empty=", uci_set), UCI_OK);  // an empty value deletes
    EXPECT_EQ(run("network.rule0.never=", uci_set), UCI_OK);  // also what is not there
    EXPECT_EQ(run("network.rule0.dns=9.9.9.9", uci_add_list), UCI_OK);
    EXPECT_EQ(run("network.rule0.dns=1.1.1.1", uci_del_list), UCI_OK);
    // Adding to a string option turns it into a list, with the old value as its first item, which
    // gives "static|x" below.
    EXPECT_EQ(run("network.rule0.proto=x", uci_add_list), UCI_OK);  // string becomes list
    EXPECT_EQ(run("network.@redirect[0]", uci_delete), UCI_OK);
    // ptr.section points into the buffer kept by lookup(), not into the deleted section, so it can
    // still be read. It holds the anonymous section's generated name.
    EXPECT_EQ(std::string(ptr.section).substr(0, 3), "cfg");  // outlives the section
    // One save stages every edit above, and the checks below read them back through new contexts.
    ASSERT_EQ(uci_save(ctx.get(), ptr.p), UCI_OK);

    EXPECT_EQ(get("network.rule0.empty"), "<none>");
    EXPECT_EQ(get("network.rule0.dns"), "8.8.8.8|9.9.9.9");
    EXPECT_EQ(get("network.rule0.proto"), "static|x");
    EXPECT_EQ(get("network.lan.proto"), "<none>");
    // Once the first redirect is deleted, "second" moves to index 0 and index 1 is empty.
    EXPECT_EQ(get("network.@redirect[0].name"), "second");
    EXPECT_EQ(get("network.@redirect[1].name"), "<none>");
}

TEST_F(Uci, CommitWritesCanonicalFileThatReadsBackIdentically)
{
    // A value with a single quote, double quotes, a newline, a tab, a '#' and a trailing
    // backslash. Only the single quote gets escaped, as '\'', in the expected file. The rest is
    // written as it is, and get() must return the original exactly.
    const std::string tricky = "it's \"quoted\"\n\tnext line # not a comment \\";
    stage_set("network.lan.proto=" + tricky);
    stage_set("network.lan.empty=x");
    stage_set("network.lan.empty=");  // deleted again
    commit("network");
    // The comment lines are dropped, the double-quoted "second" comes back single-quoted, and each
    // section is preceded by a blank line.
    const std::string expected =
        "\nconfig interface 'lan'\n"
        "\toption proto 'it'\\''s \"quoted\"\n\tnext line # not a comment \\'\n"
        "\tlist dns '1.1.1.1'\n"
        "\tlist dns '8.8.8.8'\n"
        "\nconfig redirect\n\toption name 'first'\n"
        "\nconfig rule\n\toption name 'rule0'\n"
        "\nconfig redirect\n\toption name 'second'\n"
        "\n";  // the file ends with an empty line
    EXPECT_EQ(TestDir::read(conf_ + "/network"), expected);
    EXPECT_EQ(get("network.lan.proto"), tricky);
    EXPECT_EQ(TestDir::read(save_ + "/network"), "");  // staging emptied

    // A commit with nothing staged leaves the file alone.
    TestDir::write(conf_ + "/network", kNetwork);
    commit("network");
    EXPECT_EQ(TestDir::read(conf_ + "/network"), kNetwork);
}

TEST_F(Uci, CommitKeepsModeAndWritesThroughSymbolicLink)
{
    namespace fs = std::filesystem;
    const std::string file = conf_ + "/network";
    // Checks that the commit keeps the file's permission bits, not the defaults of a new file.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    stage_set("network.lan.proto=dhcp");
    commit("network");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A package that is a (relative) link to a file elsewhere: the file it
    // leads to is replaced, with its mode, and the link stays.
    const std::string real = dir_.sub("elsewhere") + "/network.conf";
    // The relative link target is resolved from conf_, so "../elsewhere" reaches the scratch
    // directory's elsewhere subdirectory.
    fs::rename(file, real);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("../elsewhere/network.conf", file.c_str()), 0);
    stage_set("network.lan.proto=pppoe");
    commit("network");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), "../elsewhere/network.conf");
    EXPECT_NE(TestDir::read(real).find("\toption proto 'pppoe'\n"), std::string::npos);
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(get("network.lan.proto"), "pppoe");
    // Nothing else is left beside either of them.
    std::vector<std::string> left;
    // Lists both directories to show the commit left no files of its own there other than the lock
    // file.
    for (const auto &dir : {conf_, dir_.path() + "/elsewhere"})
        for (const auto &e : fs::directory_iterator(dir))
            left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    // Sorted, so the dot-named lock file comes first. It stays in the config directory after the
    // commit.
    EXPECT_EQ(left, (std::vector<std::string>{".network.lock", "network", "network.conf"}));
}

// The context loads the package and sets proto in memory without saving. Another context then
// stages mtu. The commit must include that later staged change as well as its own unsaved one.
TEST_F(Uci, CommitKeepsChangesStagedByOthersAfterLoad)
{
    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto=dhcp"), UCI_OK);
    ASSERT_EQ(uci_set(ctx.get(), &ptr), UCI_OK);
    stage_set("network.lan.mtu=1400");  // another process, after our load
    ASSERT_EQ(uci_commit(ctx.get(), &ptr.p, false), UCI_OK);
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_EQ(get("network.lan.mtu"), "1400");
}

// A loaded tree is current while only its own context's saves changed its
// files: a commit then writes it as it is. Any other writer makes it stale,
// and the commit reads the package again.
TEST_F(Uci, PackageCurrentUntilAnotherWriterChangesItsFiles)
{
    // Each of the three phases sleeps first, so that the files the context compares against are
    // older than its load.
    usleep(20000);  // files of the load's own clock tick are never trusted
    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan.proto=dhcp"), UCI_OK);
    // Just after loading, the tree matches its files.
    EXPECT_TRUE(uci_package_current(ctx.get(), ptr.p));
    ASSERT_EQ(uci_set(ctx.get(), &ptr), UCI_OK);
    ASSERT_EQ(uci_save(ctx.get(), ptr.p), UCI_OK);
    EXPECT_TRUE(uci_package_current(ctx.get(), ptr.p));  // its own save
    ASSERT_EQ(uci_commit(ctx.get(), &ptr.p, false), UCI_OK);
    // The commit still wrote the right content and emptied the save file.
    EXPECT_FALSE(uci_package_current(ctx.get(), ptr.p));  // new files since
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_EQ(TestDir::read(save_ + "/network"), "");

    usleep(20000);
    auto other = context();
    uci_ptr p2;
    ASSERT_EQ(lookup(other.get(), p2, "network.lan.mtu=1500"), UCI_OK);
    ASSERT_EQ(uci_set(other.get(), &p2), UCI_OK);
    ASSERT_EQ(uci_save(other.get(), p2.p), UCI_OK);
    ASSERT_TRUE(uci_package_current(other.get(), p2.p));
    // Written by a separate context to the same save file, which is what makes other's tree stale.
    // The commit must then load again and keep both mtu and ttl.
    stage_set("network.lan.ttl=9");  // another writer's change
    EXPECT_FALSE(uci_package_current(other.get(), p2.p));
    ASSERT_EQ(uci_commit(other.get(), &p2.p, false), UCI_OK);
    EXPECT_EQ(get("network.lan.mtu"), "1500");
    EXPECT_EQ(get("network.lan.ttl"), "9");

    usleep(20000);
    // Drops the tree, so the lookup below loads the package again and current starts over as true.
    ASSERT_EQ(uci_unload(other.get(), p2.p), UCI_OK);
    ASSERT_EQ(lookup(other.get(), p2, "network.lan.mtu=1400"), UCI_OK);
    ASSERT_TRUE(uci_package_current(other.get(), p2.p));
    stage_set("network.lan.ttl=8");
    commit("network");  // another writer's commit replaces the package file
    EXPECT_FALSE(uci_package_current(other.get(), p2.p));
}

// A change file whose last line lacks its line end (written by another tool)
// must not swallow the next change saved after it.
TEST_F(Uci, SaveEndsAnUnterminatedLastLineFirst)
{
    // A change file with no final newline. The save must add one before appending, as the expected
    // text shows, and the commit then applies both changes.
    TestDir::write(save_ + "/network", "network.lan.proto='dhcp'");
    stage_set("network.lan.mtu=1400");
    EXPECT_EQ(TestDir::read(save_ + "/network"),
              "network.lan.proto='dhcp'\nnetwork.lan.mtu='1400'\n");
    commit("network");
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_EQ(get("network.lan.mtu"), "1400");
}

TEST_F(Uci, AddSectionTakesNextIndexAndGeneratedName)
{
    auto ctx = context();
    uci_package *pkg = nullptr;
    ASSERT_EQ(uci_load(ctx.get(), "network", &pkg), UCI_OK);
    uci_section *sec = nullptr;
    ASSERT_EQ(uci_add_section(ctx.get(), pkg, "redirect", &sec), UCI_OK);
    std::string name = uci_section_name(sec);
    // "cfg" followed by six hexadecimal digits.
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 5), "cfg05");  // four sections came before it
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), std::string::npos);
    EXPECT_TRUE(uci_section_anonymous(sec));
    // A type containing a space is rejected here too, as uci_set rejects it.
    EXPECT_EQ(uci_add_section(ctx.get(), pkg, "bad type", &sec), UCI_ERR_INVAL);
    ASSERT_EQ(uci_save(ctx.get(), pkg), UCI_OK);
    // Frees the context before the staging below, so the later steps see only the saved section.
    ctx.reset();

    // The added section is the third redirect, so index 2 and index -1 both reach it, and so does
    // its generated name.
    stage_set("network.@redirect[2].name=third");
    EXPECT_EQ(get("network.@redirect[-1].name"), "third");
    EXPECT_EQ(get("network." + name + ".name"), "third");
    commit("network");
    EXPECT_EQ(get("network.@redirect[2].name"), "third");
}

TEST_F(Uci, ReorderAndListConfigs)
{
    TestDir::write(conf_ + "/wireless", "config wifi-device 'radio0'\n");
    TestDir::write(conf_ + "/.hidden", "");
    TestDir::write(conf_ + "/bad.name", "");
    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.@rule[0]"), UCI_OK);
    // Moves the rule section to the front. It is still the first rule, so @rule[0] is unchanged.
    ASSERT_EQ(uci_reorder_section(ctx.get(), ptr.s, 0), UCI_OK);
    ASSERT_EQ(uci_save(ctx.get(), ptr.p), UCI_OK);
    EXPECT_EQ(get("network.@rule[0].name"), "rule0");
    auto first = context();
    uci_package *pkg = nullptr;
    ASSERT_EQ(uci_load(first.get(), "network", &pkg), UCI_OK);
    EXPECT_STREQ(uci_section_type(uci_first_section(pkg)), "rule");

    char **list = nullptr;
    // Of the files written above, ".hidden" and "bad.name" are left out. The result is a
    // null-terminated array, and the test releases it with one free call.
    ASSERT_EQ(uci_list_configs(ctx.get(), &list), UCI_OK);
    std::vector<std::string> names;
    for (char **p = list; *p; ++p)
        names.emplace_back(*p);
    free(list);
    EXPECT_EQ(names, (std::vector<std::string>{"network", "wireless"}));
}

TEST_F(Uci, MalformedPackageNamesFileAndLine)
{
    TestDir::write(conf_ + "/broken",
                   "config a 'x'\n\toption ok '1'\n\toption bad 'unterminated\n");
    TestDir::write(conf_ + "/junk", "config a\nwhat is this\n");
    auto ctx = context();
    uci_ptr ptr;
    EXPECT_EQ(lookup(ctx.get(), ptr, "broken.x.ok"), UCI_ERR_PARSE);
    std::string text = uci_error_text(ctx.get());
    EXPECT_NE(text.find(conf_ + "/broken"), std::string::npos) << text;
    EXPECT_NE(text.find("at line 3"), std::string::npos) << text;
    EXPECT_EQ(lookup(ctx.get(), ptr, "junk.x"), UCI_ERR_PARSE);
    EXPECT_EQ(std::string(uci_error_text(ctx.get())),
              "uci: Parse error (invalid command in " + conf_ + "/junk) at line 2, byte 1");
    // Other packages are unaffected.
    EXPECT_EQ(lookup(ctx.get(), ptr, "network.lan.proto"), UCI_OK);
    ASSERT_NE(ptr.o, nullptr);
}

// Two forked children each set and save 500 distinct options wN_i in separate contexts. The second
// also commits at i = 99, 199, and so on, racing the first child's saves. A fresh context must
// then count all 1000, whether committed or only staged. None of lan's own options begin with 'w'.
TEST_F(Uci, ConcurrentWritersLoseNothing)
{
    constexpr int kPerWriter = 500;
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
        pids[w] = fork();
        ASSERT_GE(pids[w], 0);
        if (pids[w] == 0) {
            for (int i = 0; i < kPerWriter; ++i) {
                auto ctx = context();
                uci_ptr ptr;
                std::string ref =
                    "network.lan.w" + std::to_string(w) + "_" + std::to_string(i) + "=v";
                // A failure exits the child with 1, and a failed commit exits with 2. _exit skips
                // the atexit handlers and stdio flush inherited from the test process.
                if (lookup(ctx.get(), ptr, ref) || uci_set(ctx.get(), &ptr) ||
                    uci_save(ctx.get(), ptr.p))
                    _exit(1);
                // The second writer also commits now and then, racing the saves.
                if (w == 1 && i % 100 == 99 && uci_commit(ctx.get(), &ptr.p, false)) _exit(2);
            }
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The raw wait status is printed on failure.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    auto ctx = context();
    uci_ptr ptr;
    ASSERT_EQ(lookup(ctx.get(), ptr, "network.lan"), UCI_OK);
    int count = 0;
    for (uci_option *o = uci_first_option(ptr.s); o; o = uci_next_option(o))
        count += uci_option_name(o)[0] == 'w';
    EXPECT_EQ(count, 2 * kPerWriter);
}

}  // namespace
