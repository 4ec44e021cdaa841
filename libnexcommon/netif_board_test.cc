// Network interface helpers against the board's own interfaces, neighbour
// table and bridge.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

using namespace nexcommon_test;

namespace {

// Checks the interface helpers against the live board: the suite setup adds a tap interface
// nexdown0 that is never brought up and a permanent neighbour entry on br-lan, and each test
// compares helper results with what the board reports. The setup has to run before the tests
// because the liveness, failure and neighbour checks depend on these two objects. Teardown removes
// only the tap interface, so the neighbour entry stays in the table.
class NetIf : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // An interface that exists but was never brought up, without address.
        ASSERT_EQ(0, system("ip tuntap add dev nexdown0 mode tap"));
        // Neighbours: 192.168.1.10 is listed, 192.168.1.1 only as its prefix.
        ASSERT_EQ(0, system("ip neigh replace 192.168.1.10 lladdr 00:aa:bb:cc:dd:0e "
                            "dev br-lan nud permanent"));
    }
    static void TearDownTestSuite() { (void)system("ip tuntap del dev nexdown0 mode tap"); }
};

TEST_F(NetIf, LiveMeansListedNotUp)
{
    EXPECT_EQ(1, getIfLiveComlib("br-lan"));
    EXPECT_EQ(1, getIfLiveComlib("eth1"));
    // nexdown0 counts as live although it was never set up, since liveness only means being listed
    // in /proc/net/dev.
    EXPECT_EQ(1, getIfLiveComlib("nexdown0"));
    EXPECT_EQ(0, getIfLiveComlib("br-la"));  // only a prefix
    EXPECT_EQ(0, getIfLiveComlib("eth"));
    // An empty name matches no listed interface.
    EXPECT_EQ(0, getIfLiveComlib(""));
}

TEST_F(NetIf, AddressesOfTheBoardInterfaces)
{
    char ip[16] = {}, mask[16] = {}, mac[18] = {};
    // The expected addresses are the ones the board itself is configured with for eth1 and br-lan.
    EXPECT_EQ(1, getIfIpComlib("eth1", ip));
    EXPECT_STREQ("10.0.0.2", ip);
    EXPECT_EQ(1, getIfMaskComlib("br-lan", mask));
    EXPECT_STREQ("255.255.255.0", mask);

    EXPECT_EQ(1, getIfMacComlib("br-lan", mac));
    unsigned char bytes[6] = {};
    EXPECT_EQ(1, getIfNetMacComlib("br-lan", bytes));
    char text[18];
    // The text form and the byte form must agree, so etherEtoaComlib of the bytes reproduces
    // exactly what getIfMacComlib wrote.
    EXPECT_STREQ(etherEtoaComlib(bytes, text), mac);  // upper case, ":"-joined
    EXPECT_EQ(0, memcmp(bytes, "\x00\xAA\xBB", 3));
}

TEST_F(NetIf, FailedRequestsLeaveTheBufferAlone)
{
    char buf[18] = "untouched";
    EXPECT_EQ(-1, getIfIpComlib("nexdown0", buf));  // exists, no IPv4 address
    EXPECT_EQ(-1, getIfMaskComlib("nosuch0", buf));
    EXPECT_EQ(-1, getIfMacComlib("nosuch0", buf));
    // A name too long for the interface request fails like an unknown one and still leaves buf as
    // it was.
    EXPECT_EQ(-1, getIfIpComlib("a-name-longer-than-ifnamsiz", buf));
    // One check after all four calls proves that none of them wrote into buf.
    EXPECT_STREQ("untouched", buf);
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    // getIfNetMacComlib reports failure as 0, not -1, and also leaves its six bytes unchanged.
    EXPECT_EQ(0, getIfNetMacComlib("nosuch0", bytes));
    EXPECT_EQ(0, memcmp(bytes, "\x01\x02\x03\x04\x05\x06", 6));
}

TEST_F(NetIf, ArpLookupIsExactAndKeepsTheKernelText)
{
    char mac[18] = {};
    EXPECT_EQ(1, getArpMacByIpComlib("192.168.1.10", mac));
    // The kernel prints the address in lower case, and it is returned as it stands rather than
    // upper-cased as getIfMacComlib does.
    EXPECT_STREQ("00:aa:bb:cc:dd:0e", mac);
    EXPECT_EQ(0, getArpMacByIpComlib("192.168.1.1", mac));
    EXPECT_STREQ("00:00:00:00:00:00", mac);
    EXPECT_EQ(0, getArpMacByIpComlib("IP", mac));  // the header line never matches
}

// A stand-in "brctl" first on PATH whose listing puts one name beyond the
// first 127 bytes.
TEST_F(NetIf, BridgeListingIsSearchedInItsFirst127BytesOnly)
{
    EXPECT_EQ(1, checkBrNicComlib(nullptr, "eth0"));  // the real brctl of the board
    EXPECT_EQ(0, checkBrNicComlib(nullptr, "nosuch0"));

    // mkdir may fail when the directory is left from an earlier run; the script is written again
    // either way.
    mkdir("/tmp/fakebin", 0755);
    // The listing has a 46-byte header, then a br-lan line with near0 at offsets 76..80, then a
    // line with middle0 at 89..95, and a last line whose far0 starts at offset 125, so only its
    // first two letters fall within bytes 0..126.
    write_file("/tmp/fakebin/brctl",
               "#!/bin/sh\nprintf 'bridge name\\tbridge id\\t\\tSTP enabled\\tinterfaces\\n'\n"
               "printf 'br-lan\\t\\t8000.00aabb000010\\tno\\t\\tnear0\\n'\n"
               "printf '\\t\\t\\t\\t\\t\\t\\tmiddle0 %s\\n' 01234567890123456789\n"
               "printf '\\t\\t\\t\\t\\t\\t\\tfar0\\n'\n");
    chmod("/tmp/fakebin/brctl", 0755);
    std::string path = getenv("PATH");
    // Putting /tmp/fakebin first makes the shell find this brctl before the board's own.
    setenv("PATH", ("/tmp/fakebin:" + path).c_str(), 1);
    EXPECT_EQ(1, checkBrNicComlib(nullptr, "near0"));
    EXPECT_EQ(1, checkBrNicComlib(nullptr, "middle0"));
    EXPECT_EQ(0, checkBrNicComlib(nullptr, "far0"));
    // PATH is restored even when an expectation above failed, because EXPECT_EQ does not leave the
    // test.
    setenv("PATH", path.c_str(), 1);
}

TEST(CpuEndian, PrintsBigEndian)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, checkCpuEndianComlib());
    // The captured text must be exactly this one line, so nothing else may print to stdout during
    // the call.
    EXPECT_EQ("Big endian CPU\n", testing::internal::GetCapturedStdout());
}

TEST(UsbPlug, DeviceBelowARootHub)
{
    const char *path = "/proc/bus/usb/devices";
    // The test has to create and replace /proc/bus/usb/devices itself, which only works where
    // /proc/bus is writable, so it skips otherwise.
    if (system("mkdir -p /proc/bus/usb 2>/dev/null") != 0 || access("/proc/bus/usb", W_OK) != 0)
        GTEST_SKIP() << "/proc/bus is not writable in this board";
    // Removing the file first exercises the missing-file case: the helper prints an error line and
    // answers 0.
    unlink(path);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, checkUsbPlugComlib());
    EXPECT_EQ("open /proc/bus/usb/devices error\n", testing::internal::GetCapturedStdout());

    const std::string root_hub =
        "T:  Bus=01 Lev=00 Prnt=00 Port=00 Cnt=00 Dev#=  1 Spd=480  MxCh= 1\n"
        "D:  Ver= 2.00 Cls=09(hub  ) Sub=00 Prot=00 MxPS=64 #Cfgs=  1\n";
    write_file(path, root_hub);
    // A listing that holds only the root hub, at Lev=00, answers 0.
    EXPECT_EQ(0, checkUsbPlugComlib());
    // One more T: line at Lev=01 places a device below that hub, which makes the answer 1.
    write_file(path, root_hub + "T:  Bus=01 Lev=01 Prnt=01 Port=00 Cnt=01 Dev#=  2 Spd=480\n");
    EXPECT_EQ(1, checkUsbPlugComlib());
    // The file is removed again so that a later run starts from the missing-file case.
    unlink(path);
}

}  // namespace
