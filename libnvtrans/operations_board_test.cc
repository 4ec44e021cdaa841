// The translation operations against the UCI store at its fixed places
// (/etc/config, staging in /tmp/.uci): runs inside a simulated board. Each
// test writes the packages it needs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fail_alloc.h"
#include "nvtrans.h"

namespace {

// Committed packages are read from and written to this directory; write_package and remove_package
// act on files here, and the commit tests read the files back to see what reached it.
const std::string kConfDir = "/etc/config/";
// Staged, uncommitted changes live here, one file per package named like the package; deleting
// that file discards the package's staged changes, and writing one by hand stages a change.
const std::string kSaveDir = "/tmp/.uci/";
// Every diagnostic line starts with this prefix; dbg builds the rest.
const std::string kDbg = "function:[";

// Returns the whole file as text; a file that cannot be opened yields an empty string.
std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a package from text alone. It creates the config directory when missing and ignores
// mkdir's failure when it exists. It writes the file through a temporary stream that is closed at
// the end of the statement. It drops the package's staged changes so that none from an earlier
// test apply on top.
void write_package(const std::string &name, const std::string &text)
{
    mkdir("/etc/config", 0755);
    std::ofstream(kConfDir + name) << text;
    unlink((kSaveDir + name).c_str());
}

// Removes both the committed file and any staged changes, so the package reads as absent.
void remove_package(const std::string &name)
{
    unlink((kConfDir + name).c_str());
    unlink((kSaveDir + name).c_str());
}

// Builds one diagnostic exactly as the library prints it: line is the five-digit zero-padded
// number of the %05d field, for example "00128", and message carries its own trailing newline or
// lacks one just as the library's does.
std::string dbg(const char *function, const char *line, const std::string &message)
{
    return kDbg + function + "], line:[" + line + "]DBG:" + message;
}

// Runs f with standard output captured; returns what it printed.
template <typename F>
std::string captured(F f)
{
    testing::internal::CaptureStdout();
    f();
    // The library writes through C stdio, so output still held in the stdout buffer is pushed out
    // before the capture ends; without this it could be missed.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Wireless package behind the block 33 reads: two named wifi-device sections, one unnamed
// wifi-iface reached as @wifi-iface[0], an option with an empty quoted value, and two lists, one
// of whose elements ('b c') holds a blank.
const char kWireless[] =
    "config wifi-device 'wifi0'\n\toption type 'qcawifi'\n"
    "config wifi-device 'radio0'\n\toption channel '6'\n"
    "config wifi-iface\n"
    "\toption ssid 'home'\n"
    "\toption key ''\n"
    "\tlist encryption 'a'\n\tlist encryption 'b'\n"
    "\tlist hidden 'a'\n\tlist hidden 'b c'\n\tlist hidden 'd'\n";

// SetUp rewrites the wireless and network packages before every test and clears their staged
// changes, so writes made in one test never reach the next; tests that need other packages write
// and remove those themselves.
class Operations : public testing::Test {
protected:
    void SetUp() override
    {
        write_package("wireless", kWireless);
        write_package("network",
                      "config interface 'lan'\n\toption ipaddr '192.168.1.1'\n"
                      "config interface 'wan'\n\toption proto 'dhcp'\n\toption mtu '1500'\n");
    }

    // get with the output it printed.
    int get(int block, const char *name, std::string &value, std::string *out = nullptr)
    {
        // Prefilled with text no case expects, so each passing case shows that the call overwrote
        // the buffer; the size is the most the library writes.
        char buffer[NVTRANS_VALUE_MAX] = "garbage";
        int result = 0;
        // Output is captured so it stays out of the test log and can be compared when out is
        // given.
        std::string printed = captured([&] { result = nvram_get_form_uci(block, name, buffer); });
        value = buffer;
        if (out) *out = printed;
        return result;
    }

    // Short form for checks of the value alone; the result and the printed output are dropped.
    std::string get(int block, const char *name)
    {
        std::string value;
        get(block, name, value);
        return value;
    }
};

TEST_F(Operations, GetBuildsTheValueText)
{
    // One read: block, nvram name, expected result and expected value text.
    struct Case {
        int block;
        const char *name;
        int result;
        const char *value;
    } cases[] = {
        {33, "SSID1", 0, "home"},
        {33, "EncrypType", 0, " a b"},  // list: the leading blank stays
        {33, "HideSSID", 0, " a  d"},   // element with a blank dropped, separator kept
        {33, "WPAPSK1", 0, " "},        // "option key ''" is no option
        {33, "DisabledAp", 0, " "},     // missing option
        {33, "ApcliSSID1", 0, " "},     // missing section
        {33, "Channel", 0, "6"},
        {33, "noSuchName", 0, " "},  // in no table
        {2, "SSID1", 0, " "},        // not in this block
        {36, "SSID1", 0, " "},
    };
    // For HideSSID the elements a, 'b c' and d give the leading blank, then a, then a blank for
    // the dropped element, then a blank and d: " a  d".
    for (const Case &c : cases) {
        std::string value;
        EXPECT_EQ(get(c.block, c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// A path read shares the parsed packages of the name reads: a rewrite of the
// same size in the same instant and a staged change are both seen, silently.
TEST_F(Operations, PathReadsStringOptionsAsTheyStandNow)
{
    // One path read: UCI path, expected result (0 read, 1 absent or a list) and expected value.
    struct Case {
        const char *path;
        int result;
        const char *value;
    } cases[] = {
        {"wireless.@wifi-iface[0].ssid", 0, "home"},
        {"network.lan.ipaddr", 0, "192.168.1.1"},
        {"wireless.@wifi-iface[0].encryption", 1, ""},  // a list
        {"wireless.radio0.txpower", 1, ""},
        {"wireless.@wifi-iface[3].ssid", 1, ""},
        {"nosuchpackage.a.b", 1, ""},
    };
    // Reads one path and requires that nothing was printed.
    auto read = [](const char *path, std::string &value) {
        // Prefilled, so the empty value of each result-1 case shows the buffer was cleared.
        char buffer[NVTRANS_VALUE_MAX] = "garbage";
        int result = 0;
        EXPECT_EQ(captured([&] { result = nvram_get_uci_path(path, buffer); }), "") << path;
        value = buffer;
        return result;
    };
    std::string value;
    for (const Case &c : cases) {
        EXPECT_EQ(read(c.path, value), c.result) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
    // Swaps 'home' for 'away', both six bytes with their quotes, so the file keeps its size and is
    // rewritten right after the reads above; the next read must still see the new text.
    std::string text = kWireless;
    text.replace(text.find("'home'"), 6, "'away'");
    std::ofstream(kConfDir + "wireless") << text;
    EXPECT_EQ(read("wireless.@wifi-iface[0].ssid", value), 0);
    EXPECT_EQ(value, "away");
    // A set stages the change without a commit; the next path read returns the staged value.
    captured([] { nvram_set_form_uci(33, "SSID1", "staged"); });
    EXPECT_EQ(read("wireless.@wifi-iface[0].ssid", value), 0);
    EXPECT_EQ(value, "staged");
    char buffer[NVTRANS_VALUE_MAX];
    // A null path or a null buffer is refused with -1.
    EXPECT_EQ(nvram_get_uci_path(nullptr, buffer), -1);
    EXPECT_EQ(nvram_get_uci_path("network.lan.ipaddr", nullptr), -1);
}

TEST_F(Operations, GetReportsWhatWentWrong)
{
    std::string value, out;
    get(33, "noSuchName", value, &out);
    // An unknown name prints the lookup line with an empty path, then the conversion failure, and
    // nothing else.
    EXPECT_EQ(out, dbg("getUciFormNvram", "00310", "pstrNvramCmd = noSuchName, pstrUciCmd = \n") +
                       dbg("nvram_get_form_uci", "00128",
                           "The string conversion from NVRAM to UCI failed\n"));

    // Without the ddns package, a known name converts but the fill fails; the read still returns 0
    // with the missing value " ". Other lines may be printed as well, so only this one is searched
    // for.
    remove_package("ddns");
    EXPECT_EQ(get(1, "DDNS", value, &out), 0);
    EXPECT_EQ(value, " ");
    EXPECT_NE(
        out.find(dbg("nvram_get_form_uci", "00134", "Fill 'packet', 'section', 'option' failed\n")),
        std::string::npos)
        << out;
}

TEST_F(Operations, GetRejectsMissingArguments)
{
    // The argument check prints this message without a trailing newline, the same for an empty
    // name, a null value and a null name.
    const std::string message = dbg("nvram_get_form_uci", "00115",
                                    "nvram_get_form_uci: NULL == name || 0 >= strlen(name) || "
                                    "NULL == value, result is true.");
    char buffer[16];
    int result = 0;
    EXPECT_EQ(captured([&] { result = nvram_get_form_uci(33, "", buffer); }), message);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(captured([&] { result = nvram_get_form_uci(33, "SSID1", nullptr); }), message);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(captured([&] { result = nvram_get_form_uci(33, nullptr, buffer); }), message);
}

TEST_F(Operations, SetStagesUntilTheCommit)
{
    int result = 1;
    // The value holds an apostrophe to show it passes through untouched; the set prints name and
    // value as a quoted pair among its diagnostics.
    std::string out = captured([&] { result = nvram_set_form_uci(33, "SSID1", "it's new"); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("\n'SSID1'='it's new'\n"), std::string::npos) << out;
    // The staged value reads back before any commit, while the committed file still lacks it.
    EXPECT_EQ(get(33, "SSID1"), "it's new");
    EXPECT_EQ(read_file(kConfDir + "wireless").find("new"), std::string::npos);

    // Committing block 33 prints only the package name and writes wireless to its file.
    out = captured([&] { result = nvram_commit_pacakge_from_uci(33); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, dbg("nvram_commit_pacakge_from_uci", "00306", "package = wireless\n"));
    // The file stores the apostrophe in shell quoting, it'\''s, yet reading after the commit gives
    // the plain text.
    EXPECT_NE(read_file(kConfDir + "wireless").find("it'\\''s new"), std::string::npos);
    EXPECT_EQ(get(33, "SSID1"), "it's new");
}

TEST_F(Operations, SetOfOneAliasChangesTheOther)
{
    // lanIpAddr and lan_ipaddr lead to the same option in block 15, as do wanConnectionMode and
    // wanMode, so a set through one name reads back through the other.
    captured([] { EXPECT_EQ(nvram_set_form_uci(15, "lanIpAddr", "10.0.0.1"), 0); });
    EXPECT_EQ(get(15, "lan_ipaddr"), "10.0.0.1");
    captured([] { EXPECT_EQ(nvram_set_form_uci(15, "wanConnectionMode", "pppoe"), 0); });
    EXPECT_EQ(get(15, "wanMode"), "pppoe");
}

TEST_F(Operations, SetFailures)
{
    int result = 0;
    // A name missing from block 33's table fails at conversion with -1.
    std::string out = captured([&] { result = nvram_set_form_uci(33, "noSuchName", "x"); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find(dbg("nvram_set_form_uci", "00175",
                           "The string conversion from NVRAM to UCI failed\n")),
              std::string::npos);
    // A null value is refused by the argument check, which prints only its message.
    out = captured([&] { result = nvram_set_form_uci(33, "SSID1", nullptr); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, dbg("nvram_set_form_uci", "00166",
                       "nvram_set_form_uci: NULL == name || 0 >= strlen(name) || NULL == value, "
                       "result is true."));
    // A known name whose package is gone fails when package, section and option are filled.
    remove_package("ddns");
    out = captured([&] { result = nvram_set_form_uci(1, "DDNS", "x"); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(
        out.find(dbg("nvram_set_form_uci", "00182", "Fill 'packet', 'section', 'option' failed\n")),
        std::string::npos);
}

TEST_F(Operations, UnsetDeletesOnlyAnExistingOption)
{
    int result = 1;
    // Deleting an existing option returns 0 and stages the delete; the option then reads as
    // missing.
    captured([&] { result = nvram_unset_from_uci(15, "wanMTU"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(get(15, "wanMTU"), " ");
    EXPECT_EQ(get(15, "wanMode"), "dhcp");  // the section stays
    // A second delete finds no option and returns -1 without touching the rest of the section.
    captured([&] { result = nvram_unset_from_uci(15, "wanMTU"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(get(15, "wanMode"), "dhcp");
    // Null and empty names are refused with -1; the lanIpAddr read below shows nothing else in
    // network was deleted.
    EXPECT_EQ(nvram_unset_from_uci(15, nullptr), -1);
    EXPECT_EQ(nvram_unset_from_uci(15, ""), -1);
    EXPECT_EQ(get(15, "lanIpAddr"), "192.168.1.1");
    // A name from another block's table fails at conversion; only the line number of that
    // diagnostic is checked.
    std::string out = captured([&] { result = nvram_unset_from_uci(15, "SSID1"); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("line:[00219]"), std::string::npos);
}

TEST_F(Operations, ShowPrintsOneLinePerNamedRow)
{
    // The login list mixes an element with a blank, one with an apostrophe and a plain one.
    write_package(
        "system",
        "config system\n\toption hostname 'r'\n\tlist login 'x y'\n\tlist login \"it's\"\n"
        "\tlist login 'b'\n");
    int result = 1;
    // The expected text traces print_show_line. It starts with the header, then each named row of
    // block 27 in table order; a row without an option prints name= and a newline. The list opens
    // with '' and puts ' ' before later elements. 'x y' holds a blank and prints as 'Login'='x y',
    // while it's has none and prints as is.
    std::string out = captured([&] { result = nvram_show_from_uci(27); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, dbg("nvram_show_from_uci", "00343", "find blockIndex = 27 \n") +
                       "'HostName'='r'\n'TimeZone'=\n'ZoneName'=\n"
                       "'Login'=''"
                       "'Login'='x y'"
                       "' '"
                       "'it's'"
                       "' '"
                       "'b'\n"
                       "'Password'=\n'isconfig'=\n'workMode'=\n'langType'=\n'devisconfig'=\n"
                       "'macNameTbl'=\n'NTPServerIP'=\n'NTPEnable'=\n'NTPServerEnable'=\n");
}

TEST_F(Operations, ShowOfBlocksWithoutOutput)
{
    int result = 0;
    // Block 3 prints only the header and still returns 0.
    EXPECT_EQ(captured([&] { result = nvram_show_from_uci(3); }),
              dbg("nvram_show_from_uci", "00343", "find blockIndex = 3 \n"));
    EXPECT_EQ(result, 0);
    // Above 35 nothing is printed, while block 0 prints the header before failing; both return -1.
    EXPECT_EQ(captured([&] { result = nvram_show_from_uci(36); }), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(captured([&] { result = nvram_show_from_uci(0); }),
              dbg("nvram_show_from_uci", "00343", "find blockIndex = 0 \n"));
    EXPECT_EQ(result, -1);
    // With the system package gone, only the header is printed.
    remove_package("system");
    EXPECT_EQ(captured([&] { result = nvram_show_from_uci(27); }),
              dbg("nvram_show_from_uci", "00343", "find blockIndex = 27 \n"));
}

TEST_F(Operations, GetallJoinsEntriesAndStopsAtAFailedLookup)
{
    // Two options and a two-element list for block 1; no other row of the block finds an option.
    write_package("ddns",
                  "config service 'myddns_ipv4'\n\toption enabled '1'\n"
                  "\toption service_name 'dyndns.org'\n\tlist domain 'a'\n\tlist domain 'b'\n");
    char buffer[4096] = "";
    int result = 1;
    captured([&] { result = nvram_getall_from_uci(1, buffer); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(buffer),
              "DDNSEnabled=1\\DDNSProvider=dyndns.org\\DDNS=a b\\DDNSAccount= \\DDNSPassword= "
              "\\DDNSLookup= \\DDNSDnsserver= \\DDNSForceInterval= \\DDNSV6Enabled= "
              "\\DDNSV6Provider= \\DDNSV6= \\DDNSV6Account= \\DDNSV6Password= \\DDNSV6Lookup= "
              "\\DDNSV6Dnsserver= \\DDNSV6ForceInterval= ");

    // Entries are appended to what the buffer holds.
    char more[64] = "X=1";
    // A separator goes between the existing X=1 and the first appended entry.
    write_package("pppoe", "config relay 'relay'\n\toption enable '0'\n");
    captured([&] { nvram_getall_from_uci(17, more); });
    EXPECT_STREQ(more, "X=1\\pppoeREnabled=0");

    // When the first lookup fails nothing is appended, the result is still 0, and the fill failure
    // follows the header.
    remove_package("ddns");
    char empty[64] = "";
    std::string out = captured([&] { result = nvram_getall_from_uci(1, empty); });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(out, dbg("nvram_getall_from_uci", "00465", "find blockIndex = 1 \n") +
                       dbg("nvram_getall_from_uci", "00490",
                           "Fill 'packet', 'section', 'option' failed\n"));

    // Block 36 and a null buffer return -1; block 0 fails at its table lookup with its own
    // diagnostic.
    EXPECT_EQ(nvram_getall_from_uci(36, empty), -1);
    EXPECT_EQ(nvram_getall_from_uci(1, nullptr), -1);
    out = captured([&] { result = nvram_getall_from_uci(0, empty); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find(dbg("nvram_getall_from_uci", "00475", "get string api failed! \n")),
              std::string::npos);
}

TEST_F(Operations, SetallSetsEveryTokenOfItsBlock)
{
    write_package("ddns", "config service 'myddns_ipv4'\n\toption enabled '0'\n");
    // Leading, trailing and doubled backslashes give empty tokens, and noequals has no '='; all
    // are skipped. Each value runs from the first '=' on, so DDNSProvider gets "no-ip.com=x".
    char list[] = "\\DDNSEnabled=1\\\\noequals\\DDNSProvider=no-ip.com=x\\";
    int result = 1;
    captured([&] { result = nvram_setall_form_uci(1, list); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(get(1, "DDNSEnabled"), "1");
    EXPECT_EQ(get(1, "DDNSProvider"), "no-ip.com=x");

    // A list with no name=value token performs no set and returns -1.
    char bare[] = "noequals";
    EXPECT_EQ(nvram_setall_form_uci(1, bare), -1);
    // The first token is set (DDNSEnabled reads 0 afterwards) but the last fails, and only the
    // last result is returned.
    char other[] = "DDNSEnabled=0\\SSID1=x";  // last token is another block's
    captured([&] { result = nvram_setall_form_uci(1, other); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(get(1, "DDNSEnabled"), "0");
    EXPECT_EQ(nvram_setall_form_uci(36, other), -1);
    EXPECT_EQ(nvram_setall_form_uci(1, nullptr), -1);
}

TEST_F(Operations, CommitAllMakesEveryStagedChangePermanent)
{
    captured([] {
        nvram_set_form_uci(33, "SSID1", "one");
        nvram_set_form_uci(15, "wanMTU", "1400");
    });
    // A successful commit of all packages prints nothing and writes both packages' staged changes
    // to their files.
    EXPECT_EQ(captured([] { EXPECT_EQ(nvram_commit_from_uci(), 0); }), "");
    EXPECT_NE(read_file(kConfDir + "wireless").find("'one'"), std::string::npos);
    EXPECT_NE(read_file(kConfDir + "network").find("'1400'"), std::string::npos);
}

// A commit of all packages commits those with staged changes: a package that
// cannot be read blocks nothing while nothing changes it, and when one with
// staged changes cannot be read nothing at all is committed.
TEST_F(Operations, CommitAllReadsEveryStagedPackageBeforeTheFirstReplace)
{
    // dhcp has no staged change yet; zbroken is a package file that cannot be parsed.
    write_package("dhcp", "config dhcp 'lan'\n\toption start '100'\n");
    write_package("zbroken", "config 'unterminated\n");
    // With changes staged only for wireless, the unreadable package is never needed, so the commit
    // succeeds.
    captured([] { nvram_set_form_uci(33, "SSID1", "past-the-broken-one"); });
    EXPECT_EQ(captured([] { EXPECT_EQ(nvram_commit_from_uci(), 0); }), "");
    EXPECT_NE(read_file(kConfDir + "wireless").find("past-the-broken-one"), std::string::npos);

    captured([] {
        nvram_set_form_uci(2, "dhcpStart", "50");
        nvram_set_form_uci(33, "SSID1", "not-half-committed");
    });
    // Written by hand into the staging directory, this stages a change for zbroken, which the
    // commit must now read.
    std::ofstream(kSaveDir + "zbroken") << "zbroken.s.o='1'\n";
    // The only output is the fill failure for the unreadable package.
    EXPECT_EQ(captured([] { EXPECT_EQ(nvram_commit_from_uci(), -1); }),
              dbg("nvram_commit_from_uci", "00263", "Fill 'packet', 'section', 'option' failed\n"));
    EXPECT_EQ(read_file(kConfDir + "dhcp").find("'50'"), std::string::npos);
    EXPECT_EQ(read_file(kConfDir + "wireless").find("not-half-committed"), std::string::npos);
    EXPECT_EQ(get(33, "SSID1"), "not-half-committed");  // still staged
    // Neither package belongs to SetUp, so both are removed here.
    remove_package("zbroken");
    remove_package("dhcp");
}

TEST_F(Operations, CommitOfOneBlockLeavesOtherPackagesStaged)
{
    write_package(
        "dhcp",
        "config dnsmasq\n\toption domainneeded '1'\nconfig dhcp 'lan'\n\toption start '100'\n");
    captured([] {
        nvram_set_form_uci(2, "dhcpStart", "50");
        nvram_set_form_uci(33, "SSID1", "staged");
    });
    // Only dhcp is written; wireless keeps its change staged and readable.
    EXPECT_EQ(captured([] { EXPECT_EQ(nvram_commit_pacakge_from_uci(2), 0); }),
              dbg("nvram_commit_pacakge_from_uci", "00306", "package = dhcp\n"));
    EXPECT_NE(read_file(kConfDir + "dhcp").find("'50'"), std::string::npos);
    EXPECT_EQ(read_file(kConfDir + "wireless").find("staged"), std::string::npos);
    EXPECT_EQ(get(33, "SSID1"), "staged");

    int result = 0;
    // Block 0 has no table, so no package name is found; a missing ddns package instead fails at
    // the fill.
    EXPECT_EQ(captured([&] { result = nvram_commit_pacakge_from_uci(0); }),
              dbg("nvram_commit_pacakge_from_uci", "00296", "get uci string failed!\n"));
    EXPECT_EQ(result, -1);
    remove_package("ddns");
    EXPECT_EQ(captured([&] { result = nvram_commit_pacakge_from_uci(1); }),
              dbg("nvram_commit_pacakge_from_uci", "00301",
                  "Fill 'packet', 'section', 'option' failed\n"));
    EXPECT_EQ(result, -1);
}

TEST_F(Operations, AddOptionKeepsListElementsUnique)
{
    for (int i = 0; i < 2; ++i)
        captured([] {
            EXPECT_EQ(nvram_Add_Section_option_cmd("network", "lan", "dns", "8.8.8.8", 1), 0);
        });
    captured(
        [] { EXPECT_EQ(nvram_Add_Section_option_cmd("network", "lan", "dns", "1.1.1.1", 1), 0); });
    std::string out = captured(
        [] { EXPECT_EQ(nvram_Add_Section_option_cmd("network", "lan", "dns", "8.8.8.8", 1), 0); });
    EXPECT_EQ(out,
              dbg("nvram_Add_Section_option_cmd", "00549", "pUciCmd = network.lan.dns=8.8.8.8\n") +
                  dbg("nvram_Add_Section_option_cmd", "00551", "uci_lookup_ptr ret = 0 --[0]\n") +
                  dbg("nvram_Add_Section_option_cmd", "00560", "uci_add_list \n") +
                  dbg("nvram_Add_Section_option_cmd", "00562", "uci_del_list \n") +
                  dbg("nvram_Add_Section_option_cmd", "00577", "ret = 0\n"));
    captured([] { nvram_commit_from_uci(); });
    std::string file = read_file(kConfDir + "network");
    // Equal first and last positions rule out a second copy.
    EXPECT_EQ(file.find("8.8.8.8"), file.rfind("8.8.8.8")) << file;
    EXPECT_LT(file.find("1.1.1.1"), file.find("8.8.8.8")) << file;
}

TEST_F(Operations, AddOptionSetsOptionsAndMakesSections)
{
    captured([] {
        // With a null option, the value becomes the type of a new section named cvpncli, which the
        // next call fills; block 15's names read both results back.
        EXPECT_EQ(nvram_Add_Section_option_cmd("network", "wan", "mtu", "1492", 0), 0);
        EXPECT_EQ(nvram_Add_Section_option_cmd("network", "cvpncli", nullptr, "interface", 0), 0);
        EXPECT_EQ(nvram_Add_Section_option_cmd("network", "cvpncli", "proto", "pptp", 0), 0);
    });
    EXPECT_EQ(get(15, "wanMTU"), "1492");
    EXPECT_EQ(get(15, "cvpnclientType"), "pptp");

    int result = 0;
    // A null package is refused with -1 before any lookup.
    EXPECT_EQ(captured([&] { result = nvram_Add_Section_option_cmd(nullptr, "a", "b", "c", 0); }),
              dbg("nvram_Add_Section_option_cmd", "00536", "Fill UCI Data is null \n"));
    EXPECT_EQ(result, -1);
    // A package that does not exist returns the store's lookup error code, which is neither 0 nor
    // -1.
    std::string out =
        captured([&] { result = nvram_Add_Section_option_cmd("nosuchpkg", "a", "b", "c", 0); });
    EXPECT_NE(result, 0);
    EXPECT_NE(result, -1);
    EXPECT_NE(out.find(dbg("nvram_Add_Section_option_cmd", "00554",
                           "Fill 'packet', 'section', 'option' failed\n")),
              std::string::npos);
}

}  // namespace

namespace {

// Out of memory inside an operation: its failure result, no exception, and the
// configuration as it was. (A read whose store cannot be loaded reads as a
// missing value.)
TEST(OperationsOutOfMemory, GiveTheFailureResult)
{
    write_package("system", "config system\n\toption hostname 'before-the-failure'\n");
    // The block comes from the name rather than from a written number.
    const int block = getUciBlockIndex("HostName");
    char value[NVTRANS_VALUE_MAX] = "untouched";
    char list[] = "HostNameOfThisRouter=written-while-failing";
    int got, set, set_all, committed;
    // All four operations run while failing exists; it is destroyed at the end of the lambda,
    // before any check.
    captured([&] {
        base::AllocFailure failing;
        got = nvram_get_form_uci(block, "HostName", value);
        set_all = nvram_setall_form_uci(block, list);
        set = nvram_set_form_uci(block, "HostName", "written-while-failing");
        committed = nvram_commit_from_uci();
    });
    // The read under failure returns 0, as a missing value does; the setall, set and commit all
    // return -1.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(set_all, -1);
    EXPECT_EQ(committed, -1);
    // Once failing is gone, the committed hostname reads back, so no failed write reached the file
    // or stayed staged.
    captured([&] { got = nvram_get_form_uci(block, "HostName", value); });
    EXPECT_EQ(got, 0);
    EXPECT_STREQ(value, "before-the-failure");
    // This test has no fixture, so the system package it wrote is removed here.
    remove_package("system");
}

}  // namespace
