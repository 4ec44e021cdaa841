/*
 * Tests replace_file's result, mode and cleanup in a fresh temporary directory, and checks that
 * streams from open_file and open_pipe carry the close-on-exec flag.
 */
#include "replace_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "stream.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFile : public testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/basetest.XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const fs::path &p)
    {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST_F(ReplaceFile, WritesContentAndModeAndLeavesNoTemporary)
{
    const std::string path = dir_ / "log";
    std::ofstream(path) << "old";
    ASSERT_EQ(base::replace_file(path, "new\n", 0600), 0);
    EXPECT_EQ(read(path), "new\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Exactly one entry, log itself, shows the temporary was renamed and not left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFile, FailureLeavesTheFileAlone)
{
    // With no parent directory, mkostemp already fails, and its errno, ENOENT, comes back.
    EXPECT_EQ(base::replace_file((dir_ / "missing" / "f").string(), "x", 0644), ENOENT);
    // A directory in the way: the rename fails and the temporary goes away.
    fs::create_directory(dir_ / "d");
    fs::create_directory(dir_ / "d" / "sub");
    EXPECT_NE(base::replace_file((dir_ / "d").string(), "x", 0644), 0);
    // Only d remains: the temporary written beside it was unlinked after the rename onto the
    // non-empty directory failed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFile, StreamsAreClosedOnExec)
{
    const std::string path = dir_ / "f";
    base::UniqueFile f = base::open_file(path.c_str(), "w");
    ASSERT_TRUE(f);
    // FD_CLOEXEC on each stream's descriptor means it does not survive an exec into another
    // command.
    EXPECT_NE(::fcntl(fileno(f.get()), F_GETFD) & FD_CLOEXEC, 0);
    base::UniquePipe p = base::open_pipe("true");
    ASSERT_TRUE(p);
    EXPECT_NE(::fcntl(fileno(p.get()), F_GETFD) & FD_CLOEXEC, 0);
}

}  // namespace
