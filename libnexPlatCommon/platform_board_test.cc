// The platform library inside a simulated board: configuration through the
// board's UCI store, the board's provisioned flash, its simulated tools
// (driven by control files in $NEX_SIM/ctl) and its fixed paths.
#include "fail_alloc.h"
#include "nexplatcommon.h"

#include "board_fixture.h"
#include "nvtrans.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using board_testing::PartitionImages;
using testing::HasSubstr;
using testing::Not;

namespace {

// Root of the simulated board: NEX_SIM when it is set and non-empty, else /sim. Control files live
// in its ctl directory, and tool runs are logged to its actions.log.
std::string sim_dir()
{
    const char *s = std::getenv("NEX_SIM");
    return s && *s ? s : "/sim";
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &text)
{
    // The file is truncated first, so each call replaces the whole file. It writes both control
    // files and board files such as the defaults file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A control file changes what a simulated tool reports on its next run; unctl removes the file so
// the tool reports its default again.
void ctl(const std::string &name, const std::string &text)
{
    write_file(sim_dir() + "/ctl/" + name, text);
}

void unctl(const std::string &name)
{
    unlink((sim_dir() + "/ctl/" + name).c_str());
}

std::string nv(const char *name)
{
    // 512 bytes matches the header's limit on stored values, so no stored value is cut here.
    char buf[512];
    nvram_get_Platformlib(name, buf, sizeof buf);
    return buf;
}

void set_nv(const char *name, const char *value)
{
    // A null value removes the name from its UCI block instead of staging an empty string. This
    // lets cases model an unset option such as dial3gdisabled.
    if (value)
        ASSERT_EQ(nvram_set_Platformlib(name, value), 0);
    else
        nvram_unset_from_uci(nvram_get_blockindex(name), name);
}

// The board interface's MAC as flash text: upper case.
std::string if_mac(const char *ifname)
{
    // sysfs gives lower-case hex followed by a newline. Keeping 17 characters drops the newline,
    // and upper-casing matches the library's %02X flash text.
    std::string mac = read_file(std::string("/sys/class/net/") + ifname + "/address");
    mac.resize(17);
    for (char &c : mac)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return mac;
}

// ---- Configuration access ----------------------------------------------------

TEST(PlatformConfig, ReadIsCutToTheBuffer)
{
    set_nv("SSID1", "abcdefghijklmnopqrst");
    char buf[8];
    // The 'x' fill shows that the terminator is written: an 8-byte buffer holds the 7 characters
    // "abcdefg" plus the null.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(nvram_get_Platformlib("SSID1", buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(nvram_get_Platformlib(nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(nvram_set_Platformlib("SSID1", nullptr), -1);
}

TEST(PlatformConfig, ModeCodes)
{
    // "Router" and "bridge" both map to code 1, because the lookup is exact and unknown values
    // fall back to router.
    const std::pair<const char *, int> work[] = {{"ap", 0},    {"router", 1},     {"g3", 2},
                                                 {"wisp", 3},  {"repeaterap", 4}, {"Router", 1},
                                                 {"bridge", 1}};
    for (auto [value, code] : work) {
        set_nv("workMode", value);
        EXPECT_EQ(getWorkModePlatformlib(), code) << value;
    }
    const std::pair<const char *, const char *> set[] = {
        {"0", "static"}, {"1", "dhcp"}, {"2", "pppoe"}, {"3", "3g"},
        {"4", "pptp"},   {"5", "l2tp"}, {"9", "dhcp"},  {"-1", "dhcp"}};
    for (auto [code, stored] : set) {
        // Resetting to static before each case makes sure a stored "dhcp" comes from the code
        // under test, not from the previous case.
        set_nv("wanMode", "static");
        EXPECT_EQ(setWanModePlatformlib(code), 0);
        EXPECT_EQ(nv("wanMode"), stored) << code;
        // The expected code is the number itself for 0..5, else 1 (dhcp); for example, "9" stores
        // dhcp and reads back as 1.
        EXPECT_EQ(getWanModePlatformlib(),
                  std::atoi(code) >= 0 && std::atoi(code) <= 5 ? std::atoi(code) : 1)
            << code;
    }
}

struct WanIfCase {
    // A null dial3gdisabled means the option is unset, and a null module means the modem info file
    // is removed.
    const char *work, *wan, *apcli, *apcli5, *dial3gdisabled, *module, *want;
};

TEST(PlatformConfig, WanInterfaceDecisionOrder)
{
    const char *moduleinfo = "/var/usbmodem/moduleinfo";
    const WanIfCase cases[] = {
        // A Wi-Fi client in station mode wins over everything else.
        {"g3", "pppoe", "sta", "disabled", "1", nullptr, "mywisp1"},
        {"router", "dhcp", "disabled", "sta", "1", nullptr, "mytt2"},
        {"ap", "dhcp", "disabled", "disabled", "1", nullptr, "eth1"},
        {"g3", "dhcp", "disabled", "disabled", "1", nullptr, "3g-Cellu"},
        {"wisp", "dhcp", "disabled", "disabled", "1", nullptr, "mywisp1"},
        {"repeaterap", "dhcp", "disabled", "disabled", "1", nullptr, "mywisp1"},
        {"router", "pppoe", "disabled", "disabled", "1", nullptr, "pppoe-wan"},
        {"router", "static", "disabled", "disabled", "1", nullptr, "eth1"},
        // Router with the cellular uplink enabled: the modem decides.
        {"router", "pppoe", "disabled", "disabled", "0", "long U9300C", "eth2"},
        {"router", "dhcp", "disabled", "disabled", "0", "long U9300C\n", "eth2"},
        {"router", "dhcp", "disabled", "disabled", "0", "long U8300C", "usb0"},
        {"router", "dhcp", "disabled", "disabled", "0", nullptr, "usb0"},
        {"router", "pppoe", "disabled", "disabled", nullptr, "long U9300C", "eth2"},
    };
    // Each case sets every input, so no value leaks from the previous case into the decision.
    for (const auto &c : cases) {
        set_nv("workMode", c.work);
        set_nv("wanMode", c.wan);
        set_nv("ApcliMode", c.apcli);
        set_nv("ApcliMode5G", c.apcli5);
        set_nv("dial3gdisabled", c.dial3gdisabled);
        if (c.module)
            write_file(moduleinfo, c.module);
        else
            unlink(moduleinfo);
        EXPECT_STREQ(getWanIfNamePlatformlib(), c.want)
            << c.work << " " << c.wan << " apcli " << c.apcli << "/" << c.apcli5
            << " dial3gdisabled " << (c.dial3gdisabled ? c.dial3gdisabled : "(none)") << " module "
            << (c.module ? c.module : "(none)");
    }
    // Station mode is switched off afterwards, so later tests that read the WAN interface are not
    // sent to a Wi-Fi client.
    set_nv("ApcliMode", "disabled");
    set_nv("ApcliMode5G", "disabled");
}

TEST(PlatformConfig, WanRockNameAndFixedNames)
{
    const std::pair<const char *, const char *> cases[] = {{"wisp", "mywisp1"},
                                                           {"repeaterap", "mywisp1"},
                                                           {"g3", "3g-Cellu"},
                                                           {"router", "eth1"},
                                                           {"ap", "eth1"}};
    for (auto [work, want] : cases) {
        set_nv("workMode", work);
        EXPECT_STREQ(getWanRockNamePlatformlib(), want) << work;
    }
    EXPECT_STREQ(getLanIfNamePlatformlib(), "br-lan");
    EXPECT_STREQ(getWlanIfNamePlatformlib(), "wlan0");
    EXPECT_STREQ(getWlan5GIfNamePlatformlib(), "wlan1");
    EXPECT_STREQ(getWanIfPhyNamePlatformlib(), "eth1");
    EXPECT_EQ(hasWifi5gPlatformlib(), 1);  // the board has wifi1 by default
}

TEST(PlatformConfig, WanDnsPair)
{
    char dns1[32], dns2[32];
    ASSERT_EQ(setWandnsPlatformlib("8.8.8.8", "1.1.1.1"), 0);
    EXPECT_EQ(nv("wanDns"), "8.8.8.8 1.1.1.1");
    ASSERT_EQ(getWandnsPlatformlib(dns1, dns2), 0);
    EXPECT_STREQ(dns1, "8.8.8.8");
    EXPECT_STREQ(dns2, "1.1.1.1");

    // An empty dns2 stores dns1 alone, with no trailing blank.
    ASSERT_EQ(setWandnsPlatformlib("9.9.9.9", ""), 0);
    EXPECT_EQ(nv("wanDns"), "9.9.9.9");
    std::strcpy(dns2, "kept");
    ASSERT_EQ(getWandnsPlatformlib(dns1, dns2), 0);
    EXPECT_STREQ(dns1, "9.9.9.9");
    EXPECT_STREQ(dns2, "kept");

    // At most 31 characters are stored.
    ASSERT_EQ(setWandnsPlatformlib("111.111.111.111", "222.222.222.222"), 0);
    EXPECT_EQ(nv("wanDns"), "111.111.111.111 222.222.222.222");

    EXPECT_EQ(setWandnsPlatformlib("", "1.1.1.1"), -1);
    EXPECT_EQ(setWandnsPlatformlib(nullptr, nullptr), -1);
    // "1.2" has 3 characters, below the 4 the getter needs, so the call fails and leaves dns1 as
    // it was.
    set_nv("wanDns", "1.2");
    std::strcpy(dns1, "old");
    EXPECT_EQ(getWandnsPlatformlib(dns1, dns2), -1);
    EXPECT_STREQ(dns1, "old");
}

TEST(PlatformConfig, ResolverFileScan)
{
    const std::string path = "/tmp/resolv.test";
    write_file(path,
               "# Interface lan\nnameserver 192.168.1.1\n"
               "# Interface wan\nsearch lan\nnameserver 10.0.0.1\nnameserver 10.0.0.2\n"
               "nameserver 10.0.0.3\n"
               "# Interface wan6\nnameserver 10.6.6.6\n");
    // The outputs are 16 bytes, as the header requires; the "x" and "y" markers show which outputs
    // were left untouched.
    char dns1[16] = "x", dns2[16] = "y";
    // Under "wan" the search line is skipped, and only the first two of the three name servers are
    // taken.
    EXPECT_EQ(getDnsByFilePlatformlib(path.c_str(), "wan", dns1, dns2), 1);
    EXPECT_STREQ(dns1, "10.0.0.1");
    EXPECT_STREQ(dns2, "10.0.0.2");

    std::strcpy(dns2, "y");
    EXPECT_EQ(getDnsByFilePlatformlib(path.c_str(), "lan", dns1, dns2), 1);
    EXPECT_STREQ(dns1, "192.168.1.1");  // the next "Interface" line ends the block
    EXPECT_STREQ(dns2, "y");

    std::strcpy(dns1, "x");
    // An unknown tag still returns 1; only a file that cannot be opened gives 0.
    EXPECT_EQ(getDnsByFilePlatformlib(path.c_str(), "vpn", dns1, dns2), 1);
    EXPECT_STREQ(dns1, "x");
    EXPECT_EQ(getDnsByFilePlatformlib("/tmp/no-such-resolv", "wan", dns1, dns2), 0);
}

// ---- Factory flash MAC addresses -----------------------------------------

TEST(FactoryMac, ProvisionedBoardMatchesItsInterfaces)
{
    char text[18];
    // On the default board the factory data and the live interfaces agree: wlan0 carries the
    // wireless address and eth1 the WAN address.
    ASSERT_EQ(getWlanMacFromFlashPlatformlib(text), 1);
    EXPECT_EQ(text, if_mac("wlan0"));
    ASSERT_EQ(getFormatWanMacFromFlashPlatformlib(text), 1);
    EXPECT_EQ(text, if_mac("eth1"));
    unsigned char art[6], wireless[6], wlan_net[6];
    ASSERT_EQ(flash_read_wlan_mac_ar9331(art), 6);
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", art[0], art[1], art[2],
                  art[3], art[4], art[5]);
    EXPECT_EQ(text, if_mac("wlan0"));  // the wireless (base) address the factory writer stored
    ASSERT_EQ(flashReadWirelessMacPlatformlib(wireless), 6);
    ASSERT_EQ(flashReadWlanNetMacPlatformlib(wlan_net), 6);
    // The wireless and Wlan-net readers use the same offset, and the art copy holds the same base
    // address.
    EXPECT_EQ(0, std::memcmp(wireless, wlan_net, 6));
    EXPECT_EQ(0, std::memcmp(wireless, art, 6));
}

TEST(FactoryMac, ReadsTheFactoryLayout)
{
    PartitionImages images;
    int factory = images.add("Factory", 0x10000);
    images.add("art", 0x10000);
    // Offsets 4, 46 and 52 are the Factory layout the library reads. Each six-byte block is placed
    // into the image read back from the partition and then written back.
    auto image = images.read(factory);
    const uint8_t wlan[] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x77};
    const uint8_t wan[] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x78};
    const uint8_t nic[] = {0x22, 0x01, 0x02, 0x03, 0x04, 0x05};
    std::copy(std::begin(wlan), std::end(wlan), image.begin() + 4);
    std::copy(std::begin(wan), std::end(wan), image.begin() + 46);
    std::copy(std::begin(nic), std::end(nic), image.begin() + 52);
    images.write(factory, image);

    char text[18];
    ASSERT_EQ(getWlanMacFromFlashPlatformlib(text), 1);
    EXPECT_STREQ(text, "00:0C:43:30:52:77");
    ASSERT_EQ(getFormatWanMacFromFlashPlatformlib(text), 1);
    EXPECT_STREQ(text, "00:0C:43:30:52:78");
    unsigned char got[6];
    ASSERT_EQ(flashReadNicConfPlatformlib(got), 6);
    EXPECT_EQ(0, std::memcmp(got, nic, 6));
    // A null buffer gives -1 even though the partition exists.
    EXPECT_EQ(flashReadWanMacPlatformlib(nullptr), -1);
}

TEST(FactoryMac, WriteKeepsTheRestOfThePartition)
{
    PartitionImages images;
    int factory = images.add("Factory", 0x10000);
    // Five fields are refused, and the partition must then still equal its initial pattern byte
    // for byte.
    EXPECT_EQ(writeWlanMacToFlashPlatformlib("00:0c:43:30:52"), 0);
    EXPECT_EQ(images.read(factory), PartitionImages::pattern(0x10000));

    ASSERT_EQ(writeWlanMacToFlashPlatformlib("00:0c:43:30:52:77"), 1);
    auto want = PartitionImages::pattern(0x10000);
    const uint8_t mac[] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x77};
    std::copy(std::begin(mac), std::end(mac), want.begin() + 4);
    // Only the six bytes at offset 4 change. The rest of the 0x10000-byte (64 KiB) partition keeps
    // its pattern through the read, patch, erase and write-back.
    EXPECT_EQ(images.read(factory), want);
    // Single-digit, mixed-case fields and a trailing colon are accepted; each field is read as
    // hex, so "a" becomes 0A.
    ASSERT_EQ(writeWlanMacToFlashPlatformlib("a:B:c:D:e:F:"), 1);
    char text[18];
    ASSERT_EQ(getWlanMacFromFlashPlatformlib(text), 1);
    EXPECT_STREQ(text, "0A:0B:0C:0D:0E:0F");
}

TEST(FactoryMac, NoFactoryPartition)
{
    PartitionImages images;
    images.add("art", 0x10000);
    unsigned char mac[6];
    char text[18] = "untouched";
    // Each failed open prints to stderr. The output is captured here so the message can be checked
    // once for all the reads.
    testing::internal::CaptureStderr();
    EXPECT_EQ(flashReadWirelessMacPlatformlib(mac), -1);
    EXPECT_EQ(flashReadWanMacPlatformlib(mac), -1);
    EXPECT_EQ(flashReadNicConfPlatformlib(mac), -1);
    EXPECT_EQ(getWlanMacFromFlashPlatformlib(text), 0);
    EXPECT_EQ(getFormatWanMacFromFlashPlatformlib(text), 0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Could not open mtd device\n"));
    // The formatted getters leave text untouched when the raw read fails.
    EXPECT_STREQ(text, "untouched");
    // The write opens the same missing partition read-write and reports 0.
    EXPECT_EQ(writeWlanMacToFlashPlatformlib("00:0c:43:30:52:77"), 0);
}

// ---- Defaults, firmware, PHY ---------------------------------------------------

const char kDefaults[] = "/webs/default.cfg";

struct Restore {
    int result;
    std::string out;
};

Restore restore()
{
    // The restore reports progress and errors on stdout, and the tests check those messages.
    testing::internal::CaptureStdout();
    int r = systemRestorePlatformlib();
    return {r, testing::internal::GetCapturedStdout()};
}

TEST(DefaultRestore, CrlfFileWithCommentsAndEmptyValues)
{
    set_nv("wanMode", "static");
    // The file mixes CRLF line ends, a comment and a key before the header line, a blank line, a
    // value containing "=", an empty value and a last line without a newline. The SSID1 before the
    // header must be ignored.
    write_file(kDefaults,
               "# factory defaults\r\nSSID1=before-header\r\n"
               "Default\r\n\r\n#x=1\r\nSSID1=home\r\nHostName=My=Router\r\n"
               "wanDns=\r\nwanMode=dhcp");
    Restore r = restore();
    ASSERT_EQ(r.result, 0) << r.out;
    const std::string mac = if_mac("wlan0");
    // The suffix is the last three bytes of the wireless MAC without colons. For
    // "00:0C:43:30:52:77", characters 9-10, 12-13 and 15-16 give "305277", so SSID1 becomes
    // "home-305277".
    const std::string suffix = mac.substr(9, 2) + mac.substr(12, 2) + mac.substr(15, 2);
    EXPECT_EQ(nv("SSID1"), "home-" + suffix);
    EXPECT_THAT(r.out,
                HasSubstr("[systemRestorePlatformlib] Restore SSID to home-" + suffix + " \n"));
    EXPECT_THAT(r.out, HasSubstr("ok setValue_all over\n "));
    // Committed, values without the carriage return, "=" inside kept.
    EXPECT_THAT(read_file("/etc/config/wireless"),
                HasSubstr("option ssid 'home-" + suffix + "'\n"));
    EXPECT_THAT(read_file("/etc/config/system"), HasSubstr("option hostname 'My=Router'\n"));
    const std::string network = read_file("/etc/config/network");
    EXPECT_THAT(network, HasSubstr("option proto 'dhcp'\n"));
    EXPECT_THAT(network, Not(HasSubstr("option dns '")));  // an empty value deletes
}

TEST(DefaultRestore, RefusesFilesWithoutHeader)
{
    set_nv("SSID1", "unchanged");
    // Three files without a valid header: comments only, a key with no header, and a line
    // "Defaults" that is not exactly "Default". None of them may change SSID1.
    for (const char *text :
         {"# only comments\n#SSID1=x\n", "SSID1=noheader\n", "Defaults\nSSID1=x\n"}) {
        write_file(kDefaults, text);
        Restore r = restore();
        EXPECT_EQ(r.result, -1) << text;
        EXPECT_EQ(r.out, "file format error!\n") << text;
        EXPECT_EQ(nv("SSID1"), "unchanged") << text;
    }
    // A missing file has its own message, separate from the format error.
    unlink(kDefaults);
    Restore r = restore();
    EXPECT_EQ(r.result, -1);
    EXPECT_THAT(r.out, HasSubstr("[systemRestorePlatformlib] file is noexist \n"));
}

TEST(DefaultRestore, MalformedLineStopsAfterCommittingWhatCameBefore)
{
    set_nv("wanMode", "static");
    // Committing static first lets the check show that the wanMode=pppoe line after the bad line
    // was never applied.
    nvram_commit_Platformlib();
    write_file(kDefaults, "Default\nSSID1=good1\nHostName=good2\nHostName\nwanMode=pppoe\n");
    Restore r = restore();
    EXPECT_EQ(r.result, -1);
    // The bare "HostName" without "=" stops the restore, but the two lines before it are already
    // committed to the UCI files.
    EXPECT_THAT(r.out, HasSubstr("buf=[HostName\n],/webs/default.cfg file format error!\n"));
    EXPECT_THAT(read_file("/etc/config/wireless"), HasSubstr("option ssid 'good1'\n"));
    EXPECT_THAT(read_file("/etc/config/system"), HasSubstr("option hostname 'good2'\n"));
    EXPECT_EQ(nv("wanMode"), "static");
}

TEST(DefaultRestore, OverlongLineIsMalformed)
{
    // SSID1 followed by 1100 characters exceeds the line limit, and no part of the long value may
    // reach the stored SSID1.
    write_file(kDefaults, "Default\nSSID1=" + std::string(1100, 'a') + "\n");
    Restore r = restore();
    EXPECT_EQ(r.result, -1);
    EXPECT_THAT(r.out, HasSubstr("file format error!"));
    EXPECT_THAT(nv("SSID1"), Not(HasSubstr("aaaa")));
}

// The limit holds for every line: the tail of a long comment or of a long line
// before the header never counts as a line of its own.
TEST(DefaultRestore, OverlongCommentOrPreambleLineIsMalformed)
{
    set_nv("SSID1", "unchanged");
    nvram_commit_Platformlib();
    // '#' plus 1023 characters fills the limit, so "SSID1=fromtail" sits past it. A reader that
    // split the line there would take the tail as a key.
    const std::string pad(1023, 'x');
    write_file(kDefaults, "Default\n#" + pad + "SSID1=fromtail\n");
    Restore r = restore();
    EXPECT_EQ(r.result, -1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("file format error!"));
    EXPECT_EQ(nv("SSID1"), "unchanged");

    // The pad before "Default" makes that line overlong too, so no header is seen and the only
    // output is the format error.
    write_file(kDefaults, pad + "Default\nSSID1=afterfakeheader\n");
    r = restore();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.out, "file format error!\n");
    EXPECT_EQ(nv("SSID1"), "unchanged");
}

TEST(DefaultRestore, WithoutWirelessMacTheSsidStaysAsRestored)
{
    PartitionImages images;  // no Factory partition on this flash
    images.add("art", 0x10000);
    write_file(kDefaults, "Default\nSSID1=plain\n");
    testing::internal::CaptureStderr();
    Restore r = restore();
    testing::internal::GetCapturedStderr();
    // With no Factory partition no MAC can be read, so the restore still succeeds but keeps SSID1
    // as written in the file and prints no SSID message.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(nv("SSID1"), "plain");
    EXPECT_THAT(r.out, Not(HasSubstr("Restore SSID")));
    EXPECT_THAT(read_file("/etc/config/wireless"), HasSubstr("option ssid 'plain'\n"));
}

TEST(FirmwareCheck, ResultOfTheChecker)
{
    unlink("/tmp/tmpFW");
    // With no image, any non-zero result passes; 0 would mean the image was accepted.
    EXPECT_NE(checkFirmwarePlatformlib(), 0);  // no image uploaded
    ASSERT_EQ(system("fwimage make /tmp/tmpFW"), 0);
    EXPECT_EQ(checkFirmwarePlatformlib(), 0);
    ctl("fwverify", "3\n");  // a valid image the checker refuses all the same
    EXPECT_EQ(checkFirmwarePlatformlib(), 3);
    // A checker that leaves no number (killed, or its own program failed to
    // run, as under load): no result, never an accepted image.
    for (const char *result : {"\n", "", "x\n"}) {
        ctl("fwverify", result);
        EXPECT_EQ(checkFirmwarePlatformlib(), 99) << '"' << result << '"';
    }
    // A checker that cannot leave its result: the file stays missing.
    unlink("/tmp/chkfirm");
    // A dangling link in place of the result file makes the checker's write fail, so the library
    // sees no result and must give 99.
    ASSERT_EQ(symlink("/tmp/no-such-dir/chkfirm", "/tmp/chkfirm"), 0);
    ctl("fwverify", "5\n");
    EXPECT_EQ(checkFirmwarePlatformlib(), 99);
    unlink("/tmp/chkfirm");
    unlink("/tmp/tmpFW");
    unctl("fwverify");
    // The log proves the checker was run on the uploaded image path.
    EXPECT_THAT(read_file(sim_dir() + "/actions.log"), HasSubstr("fwverify /tmp/tmpFW\n"));
}

TEST(DeviceChores, PhyPowerAndWanInfoFile)
{
    // Port 4 is powered down and port 2 up, and both calls return 1. The log shows 0x3900 written
    // for the down call and 0x3100 for the up call.
    EXPECT_EQ(switchPowerControlPlatformlib(4, 0), 1);
    EXPECT_EQ(switchPowerControlPlatformlib(2, 1), 1);
    const std::string log = read_file(sim_dir() + "/actions.log");
    EXPECT_THAT(log, HasSubstr("phyreg -s -p 4 -r 0 -v 0x3900\n"));
    EXPECT_THAT(log, HasSubstr("phyreg -s -p 2 -r 0 -v 0x3100\n"));

    ASSERT_EQ(
        saveWanInfoToFile("/tmp/waninfo", "10.0.0.2", "255.255.255.0", "10.0.0.1", "8.8.8.8", ""),
        1);
    EXPECT_EQ(read_file("/tmp/waninfo"),
              "ip=10.0.0.2\nmask=255.255.255.0\ngateway=10.0.0.1\ndns1=8.8.8.8\ndns2=\n");
    // A path in a missing directory cannot be created and gives 0. An empty dns2 is still written
    // as "dns2=".
    EXPECT_EQ(saveWanInfoToFile("/tmp/no-such-dir/waninfo", "", "", "", "", ""), 0);
    EXPECT_EQ(ParseValidInfo("ESSID:\"\"", 2), 0);
}

// ---- Link and wireless status ------------------------------------------------

TEST(LinkStatus, WanCarrier)
{
    // The WAN cable's carrier follows the control file a moment later: the
    // answer is awaited (2 s at most), as a cable plugged in shows late too.
    auto settles_at = [](int want) {
        // Polls up to 200 times at 10 ms intervals (2 s in all) and returns the last reading, so a
        // carrier that never settles shows up as a test failure, not a hang.
        for (int i = 0; i < 200 && getWanPortPhyStatusPlatformlib() != want; ++i)
            usleep(10000);
        return getWanPortPhyStatusPlatformlib();
    };
    const std::pair<const char *, int> cases[] = {
        {"true", 1}, {"false", 0}, {"true", 1}, {"absent", 0}};
    // The "absent" case expects 0, the same as a link that is down.
    for (auto [carrier, want] : cases) {
        ctl("carrier", carrier);
        EXPECT_EQ(settles_at(want), want) << carrier;
    }
    unctl("carrier");
    // With the control file gone, the simulated carrier returns to its default, which is up.
    EXPECT_EQ(settles_at(1), 1);
    EXPECT_EQ(getPortPhyStatusPlatformlib(0), 0);  // no switch driver here
}

// One wlanconfig station line: MAC, signal (6th) and idle seconds (9th).
std::string station(const char *mac, int rssi, int idle)
{
    // The 6th field is printed as a positive number; the library's out text is "-" plus that
    // field, so an rssi of 37 yields "-37".
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s    1    6  144M  130M  %d   40   50  %d  0  0  EPSs  0  WME  Assoc  "
                  "144M  AWPSM  00:10:05 RSN WME IEEE80211_MODE_11NG_HT20 0\n",
                  mac, rssi, idle);
    return line;
}

struct StationCase {
    const char *what;
    std::string list;
    int want;
};

TEST(WifiStatus, LastStationDecidesByIdleTime)
{
    // Only the last station's idle time decides: 5 then 120 gives 0, and 120 then 5 gives 1. 59 s
    // counts as active and 60 s does not.
    const StationCase cases[] = {
        {"5 then 120", station("aa:bb:cc:00:00:01", 45, 5) + station("aa:bb:cc:00:00:02", 30, 120),
         0},
        {"120 then 5", station("aa:bb:cc:00:00:01", 45, 120) + station("aa:bb:cc:00:00:02", 30, 5),
         1},
        {"59", station("aa:bb:cc:00:00:01", 45, 59), 1},
        {"60", station("aa:bb:cc:00:00:01", 45, 60), 0},
        {"no station", "", 0},
    };
    for (const auto &c : cases) {
        ctl("stations-mywisp1", c.list);
        // Stdout is captured because each station line prints its idle time there.
        testing::internal::CaptureStdout();
        EXPECT_EQ(getWifiStaPhyStatusPlatformlib("mywisp1"), c.want) << c.what;
        testing::internal::GetCapturedStdout();
    }
    ctl("stations-mywisp1",
        station("aa:bb:cc:00:00:01", 45, 120) + station("aa:bb:cc:00:00:02", 37, 5));
    char out[9] = "unset";
    testing::internal::CaptureStdout();
    EXPECT_EQ(getWifiStaPhyStatusMorePlatformlib("mywisp1", out), 1);
    // The idle times print in list order, and out holds "-37" because the last station, which is
    // active, wrote it last.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "idle time = 120\nidle time = 5\n");
    EXPECT_STREQ(out, "-37");
    // An active station before the deciding idle one still leaves its signal.
    ctl("stations-mywisp1",
        station("aa:bb:cc:00:00:01", 45, 5) + station("aa:bb:cc:00:00:02", 37, 120));
    std::strcpy(out, "unset");
    testing::internal::CaptureStdout();
    EXPECT_EQ(getWifiStaPhyStatusMorePlatformlib("mywisp1", out), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(out, "-45");
    unctl("stations-mywisp1");
}

TEST(WifiStatus, InterfaceNameIsOneShellWord)
{
    unlink("/tmp/pwned");
    // The name carries a quote and command separators. If it were run as a command line it would
    // create /tmp/pwned, so the file's absence shows the name was passed as one word.
    EXPECT_EQ(getWifiStaPhyStatusPlatformlib("wlan0'; touch /tmp/pwned; echo '"), 0);
    EXPECT_EQ(getWifiWpsStatusPlatformlib("wlan0; touch /tmp/pwned"), 0);
    EXPECT_EQ(access("/tmp/pwned", F_OK), -1);
}

TEST(WifiStatus, AssociatedClientsMatchAnyCase)
{
    ctl("stations-wlan0", station("aa:bb:cc:dd:ee:01", 45, 3));
    ctl("stations-wlan1", station("AA:BB:CC:DD:EE:55", 45, 3));
    // An upper-case query still matches the lower-case list entry; 0 means associated and 1 means
    // not.
    EXPECT_EQ(appIsWirelessFormInterface("wlan0", "AA:BB:CC:DD:EE:01"), 0);
    EXPECT_EQ(appIsWirelessFormInterface("wlan0", "aa:bb:cc:dd:ee:02"), 1);
    EXPECT_EQ(appIsWirelessClientPlatformlib("aa:bb:cc:dd:ee:55"), 0);  // on 5 GHz
    EXPECT_EQ(appIsWirelessClientPlatformlib("aa:bb:cc:dd:ee:01"), 0);
    EXPECT_EQ(appIsWirelessClientPlatformlib("aa:bb:cc:dd:ee:99"), 1);
    unctl("stations-wlan0");
    unctl("stations-wlan1");
    // With both station lists removed, no client is found on either radio.
    EXPECT_EQ(appIsWirelessClientPlatformlib("aa:bb:cc:dd:ee:01"), 1);
}

TEST(WifiStatus, WpsCompleted)
{
    unlink("/var/run/wpa-paired-wlan0");
    // The simulated wpa_cli reports completion only while the paired-state file exists, as the two
    // results show.
    EXPECT_EQ(getWifiWpsStatusPlatformlib("wlan0"), 0);
    write_file("/var/run/wpa-paired-wlan0", "");
    EXPECT_EQ(getWifiWpsStatusPlatformlib("wlan0"), 1);
    unlink("/var/run/wpa-paired-wlan0");

    // Any line that says COMPLETED counts, whatever its field name: a
    // wpa_cli of another build placed first on PATH.
    mkdir("/tmp/otherbin", 0755);
    write_file("/tmp/otherbin/wpa_cli",
               "#!/bin/sh\necho 'bssid=00:11:22:33:44:55'\n"
               "echo 'wps: pairing COMPLETED'\n");
    chmod("/tmp/otherbin/wpa_cli", 0755);
    const std::string path = std::getenv("PATH");
    // Prepending the directory puts the script first on PATH, and the original PATH is restored
    // after the check.
    setenv("PATH", ("/tmp/otherbin:" + path).c_str(), 1);
    EXPECT_EQ(getWifiWpsStatusPlatformlib("wlan0"), 1);
    setenv("PATH", path.c_str(), 1);
}

TEST(WifiStatus, IwconfigReadings)
{
    // An empty essid means the client is not connected and gives 0; any ESSID gives 1.
    ctl("iwconfig-apcli0", "essid=\n");
    EXPECT_EQ(getWispPhyStatusPlatformlib(), 0);
    ctl("iwconfig-apcli0", "essid=Uplink\nrate=72.2 Mb/s\n");
    EXPECT_EQ(getWispPhyStatusPlatformlib(), 1);

    ctl("iwconfig-mywisp1", "essid=Uplink\nrate=0 kb/s\n");
    EXPECT_EQ(getWifiStaPhyStatusOldPlatformlib("mywisp1"), 0);
    ctl("iwconfig-mywisp1", "essid=Uplink\nrate=72.2 Mb/s\nquality=70\nsignal=-40\n");
    EXPECT_EQ(getWifiStaPhyStatusOldPlatformlib("mywisp1"), 1);
    char signal[32] = "", quality[32] = "";
    EXPECT_EQ(getWifiStaRssiAndQuaPlatformlib("mywisp1", signal, quality), 2);
    EXPECT_STREQ(quality, "70");
    // The signal keeps the blank before "dBm", as in the header's example; the quality stops at
    // the "/".
    EXPECT_STREQ(signal, "-40 ");
    unctl("iwconfig-apcli0");
    unctl("iwconfig-mywisp1");
}

TEST(WifiStatus, ActionsAndSiteSurvey)
{
    EXPECT_EQ(disConnectAllsta24gPlatformlib(), 1);
    EXPECT_EQ(disConnectAllsta58gPlatformlib(), 1);
    const std::string log = read_file(sim_dir() + "/actions.log");
    // The 2.4 GHz call targets ra0 and the 5 GHz call targets rai0, not wlan0 and wlan1.
    EXPECT_THAT(log, HasSubstr("iwpriv ra0 set DisConnectAllSta=1\n"));
    EXPECT_THAT(log, HasSubstr("iwpriv rai0 set DisConnectAllSta=1\n"));

    EXPECT_EQ(getApListPlatformlib(nullptr, 100, "wlan0"), 0);
    std::vector<char> buf(4096);
    EXPECT_EQ(getApListPlatformlib(buf.data(), static_cast<int>(buf.size()), "wlan0"), 1);
    std::string list(buf.data());
    std::istringstream lines(list);
    // Every line copied into the buffer must carry one of the five field names the header lists.
    for (std::string line; std::getline(lines, line);)
        EXPECT_THAT(line, testing::ContainsRegex("Address|ESSID|Frequency|Quality|Encryption"));
}

}  // namespace

namespace {

// Out of memory inside the library: each function gives its failure result
// and no exception reaches the caller.
TEST(AllocFailure, FunctionsGiveTheirFailureResult)
{
    // SSID1 is committed before the failing section, so the check can tell a leaked write from the
    // kept value.
    set_nv("SSID1", "kept-through-the-failure");
    nvram_commit_Platformlib();
    write_file(kDefaults, "Default\nSSID1=from-defaults-while-failing\n");
    int restored;
    testing::internal::CaptureStdout();
    {
        // Allocations fail while failing is in scope. Both the staged write and the restore must
        // give up without throwing, and the restore returns -1.
        base::AllocFailure failing;
        nvram_set_Platformlib("SSID1", "written-while-failing");
        restored = systemRestorePlatformlib();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(restored, -1);
    // Neither the staged write nor the defaults file reached SSID1.
    EXPECT_EQ(nv("SSID1"), "kept-through-the-failure");
}

}  // namespace
