/*
 * Tests the site-survey parser, merge and sort with gtest on hand-built scan output. Records are
 * made with cell, which writes the five lines parse_scan expects, and lists are compared through
 * their BSSIDs, which is enough to see which records were kept and in what order.
 */
#include "scan_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webapid {
namespace {

std::string cell(const std::string &bssid, const std::string &essid_line, int channel, int signal,
                 const std::string &encryption)
{
    // The Cell line, the given ESSID line, a Mode line holding the channel, a Signal line with
    // Quality 48/70, the Encryption line and an empty line, which parse_scan skips as a non-Cell
    // line.
    return "Cell 01 - Address: " + bssid + "\n" + essid_line +
           "\n          Mode: Master  Channel: " + std::to_string(channel) +
           "\n          Signal: " + std::to_string(signal) +
           " dBm  Quality: 48/70\n          Encryption: " + encryption + "\n\n";
}

std::string cell(const std::string &bssid, const std::string &ssid, int signal = -50)
{
    // Channel 6 and no encryption; only the BSSID, name and signal vary.
    return cell(bssid, "          ESSID: \"" + ssid + "\"", 6, signal, "none");
}

std::vector<std::string> bssids(const std::vector<ScanEntry> &list)
{
    std::vector<std::string> out;
    for (const ScanEntry &e : list)
        out.push_back(e.bssid);
    return out;
}

TEST(ScanList, RecordFields)
{
    auto list = parse_scan(cell("00:11:22:33:44:01", "          ESSID: \"Home net\"", 11, -62,
                                "mixed WPA/WPA2 PSK (TKIP, CCMP)"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].bssid, "00:11:22:33:44:01");
    EXPECT_EQ(list[0].ssid, "Home net");
    EXPECT_EQ(list[0].channel, "11");
    // The signal text runs to the end of the line; signal_dbm takes only its leading number.
    EXPECT_EQ(list[0].signal, "-62 dBm  Quality: 48/70");
    EXPECT_EQ(signal_dbm(list[0]), -62);
    EXPECT_EQ(list[0].security, "WPAWPA2PSK/TKIPAES");
}

// The marker test is case-sensitive, so the "NONE" of the WEP text does not match "none" and gives
// OPEN/NONE; 802.1X has no PSK and falls back to OPEN.
TEST(ScanList, SecurityWords)
{
    struct Case {
        const char *encryption, *word;
    } cases[] = {
        {"none", "NONE"},
        {"mixed WPA/WPA2 PSK (TKIP, CCMP)", "WPAWPA2PSK/TKIPAES"},
        {"WPA2 PSK (CCMP)", "WPA2PSK/AES"},
        {"WPA PSK (TKIP)", "WPAPSK/TKIP"},
        {"WPA2 802.1X (CCMP)", "OPEN/AES"},
        {"WEP Open System (NONE)", "OPEN/NONE"},
        {"", "OPEN/NONE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(security_word(c.encryption), c.word) << c.encryption;
}

// In the second case A1's Cell line is followed by B2's, which fails the ESSID check and is
// skipped with it, so B2's record never starts; a Cell line must begin at column 0; a missing
// final newline and CRLF ends still parse.
TEST(ScanList, DropRules)
{
    struct Case {
        const char *what;
        std::string output;
        std::vector<std::string> bssids;
    } cases[] = {
        {"ESSID line without a quote",
         cell("A1", "          ESSID: unknown", 1, -40, "none") + cell("B2", "ok"),
         {"B2"}},
        {"ESSID line missing: the failing line is a Cell line and is skipped",
         "Cell 01 - Address: A1\nCell 02 - Address: B2\n          ESSID: \"b\"\n" + cell("C3", "c"),
         {"C3"}},
        {"Signal line without Quality",
         "Cell 01 - Address: A1\n ESSID: \"a\"\n Channel: 1\n Signal: -40 dBm\n Encryption: "
         "none\n" +
             cell("B2", "b"),
         {"B2"}},
        {"Signal line without a slash",
         "Cell 01 - Address: A1\n ESSID: \"a\"\n Channel: 1\n Signal: -40 Quality: 40\n"
         " Encryption: none\n",
         {}},
        {"output ends inside a record", "Cell 01 - Address: A1\n ESSID: \"a\"\n Channel: 1\n", {}},
        {"Cell line not at the line start",
         "  Cell 01 - Address: A1\n ESSID: \"a\"\n Channel: 1\n"
         " Signal: -4 Quality: 1/2\n Encryption: none\n",
         {}},
        {"no line end at the end",
         "Cell 01 - Address: A1\n ESSID: \"a\"\n Channel: 1\n"
         " Signal: -4 Quality: 1/2\n Encryption: none",
         {"A1"}},
        {"CRLF line ends",
         "Cell 01 - Address: A1\r\n ESSID: \"a\"\r\n Channel: 1\r\n"
         " Signal: -4 Quality: 1/2\r\n Encryption: none\r\n",
         {"A1"}},
        {"empty output", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bssids(parse_scan(c.output)), c.bssids) << c.what;
}

TEST(ScanList, FieldsCutToTheirWidths)
{
    const std::string ssid(200, 's'), bssid(30, 'b');
    // Each field keeps one character less than its width: 19, 134, "123" of 12345, and at most 25
    // of the signal.
    auto list = parse_scan(cell(bssid, "   ESSID: \"" + ssid + "\"", 12345, -40, "none"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].bssid, std::string(19, 'b'));
    EXPECT_EQ(list[0].ssid, std::string(134, 's'));
    EXPECT_EQ(list[0].channel, "123");
    EXPECT_EQ(list[0].signal.size(), 23u);  // "-40 dBm  Quality: 48/70" fits 25
}

// The name runs from the first quote to the last, so inner quotes stay; the text is kept as given,
// shell characters included.
TEST(ScanList, NamesWithQuotesAndShellText)
{
    struct Case {
        const char *line, *ssid;
    } cases[] = {
        {"   ESSID: \"say \"hi\"\"", "say \"hi\""},
        {"   ESSID: \"$(reboot)`id`;'x'\"", "$(reboot)`id`;'x'"},
        {"   ESSID: \"no closing quote", "no closing quote"},
        {"   ESSID: \"\"", ""},
    };
    for (const Case &c : cases) {
        auto list = parse_scan(cell("A1", c.line, 1, -40, "none"));
        ASSERT_EQ(list.size(), 1u) << c.line;
        EXPECT_EQ(list[0].ssid, c.ssid);
    }
}

TEST(ScanList, LongLinesAreReadInPieces)
{
    // A 4095-character piece ends the line; the rest is a line of its own.
    const std::string long_essid = "   ESSID: \"x\"" + std::string(4095, ' ');
    // The 4108-character ESSID line is split after 4095 characters; its 13-character rest is then
    // checked for "Channel:" and the record is dropped.
    EXPECT_TRUE(parse_scan(cell("A1", long_essid, 1, -4, "none")).empty());
    // 4094 characters and the newline still make one line.
    const std::string fits = "   ESSID: \"x\"" + std::string(4094 - 13, ' ');
    EXPECT_EQ(parse_scan(cell("A1", fits, 1, -4, "none")).size(), 1u);
    const std::string one_more = "   ESSID: \"x\"" + std::string(4095 - 13, ' ');
    // 4095 characters fill the piece, so the newline starts an empty line that lacks "Channel:".
    EXPECT_TRUE(parse_scan(cell("A1", one_more, 1, -4, "none")).empty());
}

TEST(ScanList, MergeKeepsFirstScanWholeAndAddsOnlyNewBssids)
{
    std::vector<ScanEntry> list;
    // The first scan keeps A1 twice.
    merge_scan(list, parse_scan(cell("A1", "a") + cell("A1", "a") + cell("B2", "b")), true);
    // B2 is already listed and the second C3 is matched by the first, so only one C3 is added.
    merge_scan(list, parse_scan(cell("B2", "b") + cell("C3", "c") + cell("C3", "c")), false);
    merge_scan(list, parse_scan(cell("D4", "d") + cell("A1", "a")), false);
    EXPECT_EQ(bssids(list), (std::vector<std::string>{"A1", "A1", "B2", "C3", "D4"}));
}

TEST(ScanList, MergeStopsAt256Entries)
{
    std::string first, later;
    for (int i = 0; i < 300; ++i)
        first += cell("F" + std::to_string(i), "f");
    for (int i = 0; i < 10; ++i)
        later += cell("L" + std::to_string(i), "l");
    std::vector<ScanEntry> list;
    // Only F0 to F255 fit; the later scan adds nothing to a full list.
    merge_scan(list, parse_scan(first), true);
    merge_scan(list, parse_scan(later), false);
    ASSERT_EQ(list.size(), kScanMaxEntries);
    EXPECT_EQ(list.back().bssid, "F255");
}

TEST(ScanList, SortStrongestFirstKeepingEqualOrder)
{
    std::vector<ScanEntry> list;
    merge_scan(list,
               parse_scan(cell("A", "a", -70) + cell("B", "b", -40) + cell("C", "c", -55) +
                          cell("D", "d", -40) + cell("E", "e", -70)),
               true);
    sort_by_signal(list);
    // B and D share -40 and A and E share -70; stable_sort keeps each pair in scan order.
    EXPECT_EQ(bssids(list), (std::vector<std::string>{"B", "D", "C", "A", "E"}));
}

}  // namespace
}  // namespace webapid
