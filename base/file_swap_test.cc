/*
 * Tests FileSwap and finish_file_swap in a fresh temporary directory holding config/a, b and c,
 * each reading "old". Each test stages "new" versions, then checks after a commit, a simulated cut
 * or a dropped swap that the three files read all old or all new and that the .swap work directory
 * beside config is gone.
 */
#include "file_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileSwapTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp rewrites the six X's in place, so tmpl then names the created directory; TMPDIR
        // is used only when it is set and not empty.
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/swaptest.XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        dir_ = tmpl;
        fs::create_directory(dir_ / "config");
        for (const char *name : {"a", "b", "c"})
            write(dir_ / "config" / name, "old");
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void write(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }
    static std::string read(const fs::path &p)
    {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The files are read in a fixed order, each followed by a space, so a mixed state such as "new
    // old old " shows in one comparison.
    std::string contents()
    {
        std::string all;
        for (const char *name : {"a", "b", "c"})
            all += read(dir_ / "config" / name) + " ";
        return all;
    }
    // Stages new versions of a, b and c.
    void stage(base::FileSwap &swap)
    {
        ASSERT_EQ(swap.begin(), 0);
        for (const char *name : {"a", "b", "c"})
            ASSERT_EQ(swap.stage(name, "new", 0600, (dir_ / "config" / name).string()), 0);
    }
    std::string work() { return (dir_ / ".swap").string(); }

    fs::path dir_;
};

TEST_F(FileSwapTest, CommitReplacesEveryFileAndLeavesNoWorkDirectory)
{
    base::FileSwap swap(work());
    stage(swap);
    EXPECT_EQ(contents(), "old old old ");
    EXPECT_EQ(swap.commit(), 0);
    EXPECT_EQ(contents(), "new new new ");
    EXPECT_FALSE(fs::exists(work()));
    struct stat st;
    ASSERT_EQ(::stat((dir_ / "config" / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // After a clean commit no journal remains, so there is nothing to finish and the result is 0,
    // not 1.
    EXPECT_EQ(base::finish_file_swap(work()), 0);
}

// A cut after any number of renames, once the journal is written, ends with
// every new file at the next finish; a cut before it with every old one.
TEST_F(FileSwapTest, ACutLeavesAllOldOrAllNew)
{
    // Cuts of 0, 1 and 2 stop the commit after that many of the three renames, always after the
    // journal, so finish must report 1 and move in the rest.
    for (int cut = 0; cut <= 2; ++cut) {
        {
            base::FileSwap swap(work());
            stage(swap);
            swap.renames_before_cut = cut;
            EXPECT_NE(swap.commit(), 0);
        }
        EXPECT_EQ(base::finish_file_swap(work()), 1) << cut;
        EXPECT_EQ(contents(), "new new new ") << cut;
        EXPECT_FALSE(fs::exists(work()));
        for (const char *name : {"a", "b", "c"})
            write(dir_ / "config" / name, "old");
    }
    {
        base::FileSwap swap(work());
        stage(swap);
        // The staged files are copied aside while the swap still lives, because its destructor
        // abandons the swap and removes the work directory.
        ASSERT_EQ(::mkdir((work() + "-keep").c_str(), 0700), 0);  // the swap's files, kept
        fs::copy(work(), work() + "-keep");
    }                                      // dropped before its commit
    fs::rename(work() + "-keep", work());  // as a power cut before the journal leaves them
    EXPECT_EQ(base::finish_file_swap(work()), 0);
    EXPECT_EQ(contents(), "old old old ");
    EXPECT_FALSE(fs::exists(work()));
}

TEST_F(FileSwapTest, ANewSwapFinishesTheOneACutLeft)
{
    {
        base::FileSwap swap(work());
        stage(swap);
        swap.renames_before_cut = 1;
        swap.commit();
    }
    base::FileSwap next(work());
    ASSERT_EQ(next.begin(), 0);
    EXPECT_EQ(contents(), "new new new ");
    // The test expects a name containing a slash to be refused with EINVAL.
    EXPECT_EQ(next.stage("x/y", "", 0600, "t"), EINVAL);
}

}  // namespace
