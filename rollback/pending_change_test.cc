/*
 * Tests the record's text format, the seconds parser and the saved-configuration store, run in a
 * temporary tree of their own: a save, record and restore cycle done twice, a record file that
 * exists but does not parse, and the exclusive directory lock.
 */
#include "pending_change.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(PendingRecord, RoundTripsAndRefusesPartialText)
{
    rollback::Record r;
    r.deadline = 1765742000;
    r.seconds = 90;
    // Any one-word text serves as the hash; parsing does not check its form.
    r.token_hash = "$5$rounds=1000$abc$xyz";
    r.actions = {200, 805};
    r.boot_expected = true;
    const std::string text = rollback::format_record(r);
    EXPECT_EQ(rollback::parse_record(text), r);

    // An empty action list is formatted as a bare "actions" line, which still parses.
    r.actions.clear();
    EXPECT_EQ(rollback::parse_record(rollback::format_record(r)), r);

    // A record cut short by a power cut, or holding what no record holds.
    EXPECT_FALSE(rollback::parse_record(text.substr(0, text.size() / 2)));
    EXPECT_FALSE(rollback::parse_record(""));
    // An unknown key refuses the record even when every known key is present.
    EXPECT_FALSE(rollback::parse_record(text + "extra 1\n"));
    // The '-' is not a digit, so a negative deadline is refused.
    EXPECT_FALSE(rollback::parse_record("deadline -5\nseconds 90\ntoken x\nactions\nboot 0\n"));
    EXPECT_FALSE(rollback::parse_record("deadline 5\nseconds 90\ntoken x\nactions 2x\nboot 0\n"));
}

TEST(PendingRecord, SecondsAreDecimalWithinRange)
{
    // want is 0 for refused text: 0 lies outside 30..600, so value_or(0) tells the two results
    // apart.
    const struct {
        const char *text;
        int want;  // 0: refused
    } cases[] = {{"30", 30}, {"600", 600}, {"90", 90},  {"29", 0},
                 {"601", 0}, {"", 0},      {"-30", 0},  {"+30", 0},
                 {"30s", 0}, {" 30", 0},   {"0x30", 0}, {"99999999999999999999", 0}};
    for (const auto &c : cases) {
        const auto got = rollback::parse_seconds(c.text);
        EXPECT_EQ(got.value_or(0), c.want) << c.text;
    }
    EXPECT_FALSE(rollback::parse_seconds(nullptr));
}

class SavedConfig : public testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/rollbacktest.XXXXXX";
        // mkdtemp gives each test a fresh directory; p_.dir is left uncreated, so the store must
        // make it itself.
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        root_ = tmpl;
        p_.config = root_ / "config";
        p_.staged = root_ / "staged";
        p_.dir = root_ / "rollback";
        fs::create_directories(p_.config);
        fs::create_directories(p_.staged);
    }
    void TearDown() override { fs::remove_all(root_); }

    static void put(const fs::path &path, const std::string &text) { std::ofstream(path) << text; }
    static std::string get(const fs::path &path)
    {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    rollback::Paths p_;
};

TEST_F(SavedConfig, RestoreBringsBackEveryPackageOnceAndDropsItsStagedChanges)
{
    put(fs::path(p_.config) / "network", "old network\n");
    put(fs::path(p_.config) / "dhcp", "old dhcp\n");
    ::chmod((fs::path(p_.config) / "dhcp").c_str(), 0644);
    ASSERT_EQ(rollback::save_config(p_), 0);
    rollback::Record r;
    // seconds stays 0; parse_record checks only the upper bound, so read_record returns the record
    // unchanged.
    r.deadline = 1;
    r.token_hash = "h";
    ASSERT_EQ(rollback::write_record(p_, r), 0);
    EXPECT_TRUE(rollback::pending(p_));
    EXPECT_EQ(rollback::read_record(p_), r);
    EXPECT_EQ(fs::status(p_.record()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    put(fs::path(p_.config) / "network", "new network\n");
    // Staged changes to network must go with the restore, while wireless has no saved copy and
    // keeps its staged file.
    put(fs::path(p_.staged) / "network", "network.lan.ipaddr='1.2.3.4'\n");
    put(fs::path(p_.staged) / "wireless", "kept\n");

    // A restore cut short leaves the record: doing it again finishes it.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_EQ(rollback::write_record(p_, r), 0);
            // The second save copies the already-restored packages, so this restore rewrites
            // nothing, and the missing staged network file is tolerated as ENOENT.
            ASSERT_EQ(rollback::save_config(p_), 0);  // the same packages again
        }
        ASSERT_EQ(rollback::restore_config(p_), 0);
        EXPECT_EQ(get(fs::path(p_.config) / "network"), "old network\n");
        EXPECT_EQ(get(fs::path(p_.config) / "dhcp"), "old dhcp\n");
        EXPECT_EQ(fs::status(fs::path(p_.config) / "dhcp").permissions() & fs::perms::all,
                  fs::perms(0644));
        EXPECT_FALSE(fs::exists(fs::path(p_.staged) / "network"));
        EXPECT_TRUE(fs::exists(fs::path(p_.staged) / "wireless"));
        EXPECT_FALSE(rollback::pending(p_));
        EXPECT_TRUE(fs::is_empty(p_.saved()));
    }
}

TEST_F(SavedConfig, UnreadableRecordStillCountsAsPending)
{
    bool unreadable = false;
    // The rollback directory does not exist yet, so the failed open gives ENOENT: nothing is
    // pending, and unreadable stays false.
    EXPECT_FALSE(rollback::read_record(p_, &unreadable));
    EXPECT_FALSE(unreadable);
    fs::create_directories(p_.dir);
    // A record holding only its deadline line fails to parse, yet its file keeps the change
    // pending until discard removes it.
    put(p_.record(), "deadline 12\n");
    EXPECT_FALSE(rollback::read_record(p_, &unreadable));
    EXPECT_TRUE(unreadable);
    EXPECT_TRUE(rollback::pending(p_));
    rollback::discard(p_);
    EXPECT_FALSE(rollback::pending(p_));
}

TEST_F(SavedConfig, LockIsExclusive)
{
    base::UniqueFd first = rollback::lock(p_, 100);
    ASSERT_TRUE(first);
    // The second attempt opens its own descriptor, so it waits 50 ms and fails while first holds
    // the lock.
    EXPECT_FALSE(rollback::lock(p_, 50));  // flock locks per open file description
    // Closing the first descriptor releases the lock, so the next attempt succeeds.
    first.reset();
    EXPECT_TRUE(rollback::lock(p_, 50));
}

}  // namespace
