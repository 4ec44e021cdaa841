// The nvram calls over the translation layer, against the UCI store at its
// fixed places: runs inside a simulated board.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "nvram.h"

namespace {

// Runs f with stdout captured and returns what it printed. The flush is needed because the library
// prints through C stdio, whose buffered text would otherwise reach the capture only later. Tests
// use it both to keep the library's chatter out of the log and to check that text.
template <typename F>
std::string captured(F f)
{
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Each test starts from a wireless package holding ssid 'home' and an empty key, with no staged
// changes, so writes made by an earlier test do not leak into the next one. mkdir may fail because
// the directory already exists, and that is ignored.
class NvramApi : public testing::Test {
protected:
    void SetUp() override
    {
        mkdir("/etc/config", 0755);
        std::ofstream("/etc/config/wireless")
            << "config wifi-iface\n\toption ssid 'home'\n\toption key ''\n";
        unlink("/tmp/.uci/wireless");
    }
};

// Block 33 reads SSID1 from the ssid option. A name the block lacks still returns the buffer,
// filled with a single space. A null name or buffer returns nullptr and prints nothing.
TEST_F(NvramApi, BufgetReturnsTheBufferOrNull)
{
    char buffer[512];
    char *result = nullptr;
    captured([&] { result = nvram_bufget(33, "SSID1", buffer); });
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, "home");

    captured([&] { result = nvram_bufget(33, "noSuchName", buffer); });
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, " ");

    EXPECT_EQ(captured([&] { result = nvram_bufget(33, nullptr, buffer); }), "");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(captured([&] { result = nvram_bufget(33, "SSID1", nullptr); }), "");
    EXPECT_EQ(result, nullptr);

    // "option key ''" is no option (as on the platform's store): read as missing.
    std::string out = captured([&] { result = nvram_bufget(33, "WPAPSK1", buffer); });
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, " ");
    EXPECT_EQ(out.find("get error!"), std::string::npos) << out;
}

// A successful bufset gives -1, and an unknown name gives 0. The commit writes the staged value
// into /etc/config/wireless whatever index it is given.
TEST_F(NvramApi, BufsetInvertsTheResultAndCommitAlwaysSucceeds)
{
    captured([] {
        EXPECT_EQ(nvram_bufset(33, "SSID1", "new"), -1);
        EXPECT_EQ(nvram_bufset(33, "noSuchName", "x"), 0);
        EXPECT_EQ(nvram_commit(7), 0);
    });
    std::ifstream in("/etc/config/wireless");
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("'new'"), std::string::npos) << file;

    // A commit that fails (changes staged for a package the store cannot
    // parse) still gives 0.
    std::ofstream("/etc/config/broken") << "config 'unterminated\n";
    // A staged change for a package that cannot be parsed makes the commit fail: the library
    // prints "failed", yet nvram_commit still answers 0.
    std::ofstream("/tmp/.uci/broken") << "broken.s.o='1'\n";
    std::string out = captured([] { EXPECT_EQ(nvram_commit(0), 0); });
    EXPECT_NE(out.find("failed"), std::string::npos) << out;
    unlink("/etc/config/broken");
    unlink("/tmp/.uci/broken");
}

// The flag calls answer -1 for every index, out-of-range ones included. list prints one debug line
// and then its fixed error line. "Password" is first found in block 27.
TEST_F(NvramApi, FixedAnswersAndForwarding)
{
    for (int index : {0, 1, 35, -1}) {
        EXPECT_EQ(nvram_getcrc(index), -1);
        EXPECT_EQ(nvram_getdirty(index), -1);
        EXPECT_EQ(nvram_getdestroyFlag(index), -1);
    }
    std::string out = captured([] { EXPECT_EQ(nvram_clear(33), -1); });
    EXPECT_NE(out.find("The string conversion from NVRAM to UCI failed"), std::string::npos);
    out = captured([] { nvram_list(3); });
    EXPECT_EQ(out,
              "function:[nvram_show_from_uci], line:[00343]DBG:find blockIndex = 3 \n"
              "ERROR: You didn't defined CONFIG_KERNEL_NVRAM.\n");
    captured([] { EXPECT_EQ(get_nvram_index("Password"), 27); });

    // In the C literal, '\\' is a single backslash, which is the separator. bufgetall joins
    // entries with the same separator, so what was set shows up as this substring.
    char list[] = "SSID1=a\\HideSSID=1";
    char *back = nullptr;
    captured([&] { back = nvram_bufsetall(33, list); });
    EXPECT_EQ(back, list);
    char all[2048] = "";
    captured([&] { EXPECT_EQ(nvram_bufgetall(33, all), 0); });
    EXPECT_NE(std::string(all).find("SSID1=a\\HideSSID=1"), std::string::npos) << all;
}

}  // namespace
