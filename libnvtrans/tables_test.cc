// The translation tables: shape of every block, the accessors' range checks
// and the searches over all tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "nvtrans.h"

namespace {

// Expected shape of one block: the number passed to getTransNVPointFormFileFlag, the block's own
// table and length accessors, its row count, how many of its rows have a non-empty name, and the
// path of row 0.
struct BlockShape {
    int block;
    const nvtrans_row *(*table)(void);
    int (*length)(void);
    int rows;
    int named;
    const char *first_path;
};

// One entry per block from 1 to 35, in order. The rows column sums to 899 and the named column to
// 250, the totals checked at the end of EveryBlockHasItsShape; block 35 names all 107 of its rows.
const BlockShape kShapes[] = {
    {1, getStrTransDDNSPoint, getTransDDNSLength, 32, 16, "ddns.myddns_ipv4.enabled"},
    {2, getStrTransDHCPPoint, getTransDHCPLength, 37, 10, "dhcp.@dnsmasq[0].domainneeded"},
    {3, getStrTransDHCP6CPoint, getTransDHCP6CLength, 25, 0, "dhcp6c.basic.enabled"},
    {4, getStrTransDhcrelayPoint, getTransDhcrelayLength, 7, 0, "dhcrelay.ipv4.enabled"},
    {5, getStrTransDropbearPoint, getTransDropbearLength, 3, 0,
     "dropbear.@dropbear[0].PasswordAuth"},
    {6, getStrTransFirewallPoint, getTransFirewallLength, 71, 16,
     "firewall.@defaults[0].syn_flood"},
    {7, getStrTransIpsecPoint, getTransIpsecLength, 1, 0, "ipsec.setup.nat_traversal"},
    {8, getStrTransLacpdPoint, getTransLacpdLength, 26, 0, "lacpd.s17.ifname"},
    {9, getStrTransLbdPoint, getTransLbdLength, 79, 0, "lbd.config.Enable"},
    {10, getStrTransLuciPoint, getTransLuciLength, 15, 1, "luci.main.lang"},
    {11, getStrTransMacsecPoint, getTransMacsecLength, 1, 0, "macsec.global.enable"},
    {12, getStrTransMcproxyPoint, getTransMcproxyLength, 4, 0, "mcproxy.config.protocol"},
    {13, getStrTransMcsdPoint, getTransMcsdLength, 3, 0, "mcsd.config.Enable"},
    {14, getStrTransMultiwanPoint, getTransMultiwanLength, 28, 0, "multiwan.config.enabled"},
    {15, getStrTransNetworkPoint, getTransNetworkLength, 89, 43, "network.loopback.ifname"},
    {16, getStrTransNSSPoint, getTransNSSLength, 1, 0, "nss.@general[0].enable_rps"},
    {17, getStrTransPPPoEPoint, getTransPPPoELength, 3, 1, "pppoe.relay.enable"},
    {18, getStrTransPureFtpdPoint, getTransPureFtpdLength, 9, 0, "pure-ftpd.@pure-ftpd[0].port"},
    {19, getStrTransQosPoint, getTransQosLength, 38, 0, "qos.wan.classgroup"},
    {20, getStrTransRadvdPoint, getTransRadvdLength, 21, 0, "radvd.@interface[0].interface"},
    {21, getStrTransRepacdPoint, getTransRepacdLength, 113, 0, "repacd.repacd.Enable"},
    {22, getStrTransRipdPoint, getTransRipdLength, 9, 0, "ripd.config.enable"},
    {23, getStrTransRSTPPoint, getTransRSTPLength, 2, 0, "rstp.global.enable"},
    {24, getStrTransSambaPoint, getTransSambaLength, 4, 0, "samba.@samba[0].name"},
    {25, getStrTransSkbRecyclerPoint, getTransSkbRecyclerLength, 2, 0,
     "skb_recycler.@skb[0].max_skbs"},
    {26, getStrTransSsidSteeringPoint, getTransSsidSteeringLength, 3, 0,
     "ssid-steering.global.enable"},
    {27, getStrTransSystemPoint, getTransSystemLength, 14, 13, "system.@system[0].hostname"},
    {28, getStrTransThermalPoint, getTransThermalLength, 1, 0, "thermal.config.Enabled"},
    {29, getStrTransUbootenvPoint, getTransUbootenvLength, 5, 0, "ubootenv.@ubootenv[0].dev"},
    {30, getStrTransUcitrackPoint, getTransUcitrackLength, 19, 0, "ucitrack.@network[0].init"},
    {31, getStrTransUhttpdPoint, getTransUhttpdLength, 22, 0, "uhttpd.main.listen_http"},
    {32, getStrTransUpnpdPoint, getTransUpnpdLength, 20, 1, "upnpd.config.enable_natpmp"},
    {33, getStrTransWirelessPoint, getTransWirelessLength, 55, 42, "wireless.wifi0.type"},
    {34, getStrTransWsplcdPoint, getTransWsplcdLength, 30, 0, "wsplcd.config.HyFiSecurity"},
    {35, getStrTransQvcloudServerPoint, getTransQvcloudServerLength, 107, 107,
     "qvcloudserver.device.myApUuid"},
};

// Every check that follows is labelled with its block number through SCOPED_TRACE, so a failure
// names the block that broke.
TEST(Tables, EveryBlockHasItsShape)
{
    // Exactly one entry per block, so a block count that changes without a new row here fails
    // before any table is read.
    ASSERT_EQ(sizeof kShapes / sizeof kShapes[0], static_cast<size_t>(NVTRANS_BLOCK_COUNT));
    int rows = 0, named = 0;
    for (const BlockShape &s : kShapes) {
        SCOPED_TRACE("block " + std::to_string(s.block));
        // The numbered lookup and the block's own accessor must return the same table pointer and
        // the same length, so both routes see one table.
        const nvtrans_row *table = getTransNVPointFormFileFlag(s.block);
        ASSERT_EQ(table, s.table());
        ASSERT_EQ(getTransNVLengthFormFileFlag(s.block), s.length());
        ASSERT_EQ(s.length(), s.rows);
        EXPECT_STREQ(table[0].path, s.first_path);
        int block_named = 0;
        std::set<std::string> names;
        for (int i = 0; i < s.rows; ++i) {
            // Every row, named or not, has a non-null name and path, because the searches below
            // run strcmp on every row.
            ASSERT_NE(table[i].name, nullptr);
            ASSERT_NE(table[i].path, nullptr);
            EXPECT_GT(std::strlen(table[i].path), 0u);
            // Paths are shorter than 128 bytes, so the 128-byte buffers in the lookup tests hold
            // any of them with the terminator.
            EXPECT_LT(std::strlen(table[i].path), 128u);
            // Every path names the block's package.
            EXPECT_EQ(std::string(table[i].path).substr(0, std::strcspn(table[i].path, ".")),
                      std::string(s.first_path).substr(0, std::strcspn(s.first_path, ".")));
            // Only a non-empty name counts as named, and within one block each such name must be
            // unique; a repeat fails and the message shows it.
            if (table[i].name[0]) {
                ++block_named;
                EXPECT_TRUE(names.insert(table[i].name).second) << "duplicate " << table[i].name;
            }
        }
        EXPECT_EQ(block_named, s.named);
        rows += s.rows;
        named += block_named;
    }
    // Totals over all blocks: 899 rows and 250 named rows.
    EXPECT_EQ(rows, 899);
    EXPECT_EQ(named, 250);
}

TEST(Tables, BlockIndexOutsideOneToThirtyFiveSelectsNothing)
{
    // Zero, 36, negative and large indexes all give a null table and length 0, while the two ends
    // 1 and 35 still resolve.
    for (int block : {0, 36, -1, -35, 1000}) {
        EXPECT_EQ(getTransNVPointFormFileFlag(block), nullptr) << block;
        EXPECT_EQ(getTransNVLengthFormFileFlag(block), 0) << block;
    }
    EXPECT_EQ(getTransNVPointFormFileFlag(1), getStrTransDDNSPoint());
    EXPECT_EQ(getTransNVLengthFormFileFlag(1), 32);
    EXPECT_EQ(getTransNVPointFormFileFlag(35), getStrTransQvcloudServerPoint());
    EXPECT_EQ(getTransNVLengthFormFileFlag(35), 107);
}

// Each name resolves through getUciFormNvram to 1 and writes its path. Some names share one path:
// dhcpEnd and dhcpLimit both give dhcp.lan.limit, and wanMode and wanConnectionMode both give
// network.wan.proto.
TEST(Tables, NamedRowsKeepTheirPaths)
{
    struct Row {
        int block;
        const char *name;
        const char *path;
    } rows[] = {
        {33, "SSID1", "wireless.@wifi-iface[0].ssid"},
        {33, "ApcliWPAPSK15G", "wireless.iffacewisp_5G.key"},
        {2, "dhcpEnd", "dhcp.lan.limit"},
        {2, "dhcpLimit", "dhcp.lan.limit"},
        {15, "wanMode", "network.wan.proto"},
        {15, "wanConnectionMode", "network.wan.proto"},
        {27, "devisconfig", "system.@system[0].isconfig"},
        {10, "LanguageType", "luci.languages.en"},
        {35, "Password", "qvcloudserver.device.Password"},
        {35, "IpSpeedLimitList20", "qvcloudserver.device.IpSpeedLimitList20"},
        {35, "eth0hw", "qvcloudserver.device.eth0hw"},
    };
    for (const Row &r : rows) {
        // Starts empty, so a lookup that returns 1 without writing fails on the path comparison.
        char path[128] = "";
        EXPECT_EQ(getUciFormNvram(r.block, r.name, path), 1) << r.name;
        EXPECT_STREQ(path, r.path);
    }
    // Block 35 lists its names in order, ending with eth0hw.
    const nvtrans_row *q = getStrTransQvcloudServerPoint();
    EXPECT_STREQ(q[0].name, "myApUuid");
    // Row 106 is the last of block 35's 107 rows.
    EXPECT_STREQ(q[106].name, "eth0hw");
}

// Show and getall walk named rows in table order.
TEST(Tables, NamedRowsKeepTheirOrder)
{
    struct Order {
        int block;
        std::vector<std::string> names;
    } orders[] = {
        {33, {"Channel", "BandMode", "HT_BW", "TxPower", "WifiMaxSta", "ForceNoscan", "WifiMode"}},
        {27,
         {"HostName", "TimeZone", "ZoneName", "Login", "Password", "isconfig", "workMode",
          "langType", "devisconfig", "macNameTbl", "NTPServerIP", "NTPEnable", "NTPServerEnable"}},
        {1, {"DDNSEnabled", "DDNSProvider", "DDNS", "DDNSAccount", "DDNSPassword"}},
        {15, {"lanIfname", "lan_ipaddr", "lanIpAddr", "lan_netmask"}},
        {6, {"PortForwardNum", "PortForwardRules"}},
    };
    // Collects only as many named rows as are expected, skipping unnamed rows, and compares them
    // in table order. Named rows after that prefix are not checked.
    for (const Order &o : orders) {
        std::vector<std::string> named;
        const nvtrans_row *table = getTransNVPointFormFileFlag(o.block);
        for (int i = 0; i < getTransNVLengthFormFileFlag(o.block) && named.size() < o.names.size();
             ++i)
            if (table[i].name[0]) named.push_back(table[i].name);
        EXPECT_EQ(named, o.names) << "block " << o.block;
    }
}

TEST(Tables, QueryMatchesExactBytesOnly)
{
    char path[128] = "untouched";
    // Names are compared byte for byte: "ssid1" differs in case and "SSID" is only a prefix, so
    // both miss. A miss returns 0 and leaves the buffer as it was.
    EXPECT_EQ(QueryNvramString(getStrTransWirelessPoint(), getTransWirelessLength(), "ssid1", path),
              0);
    EXPECT_EQ(QueryNvramString(getStrTransWirelessPoint(), getTransWirelessLength(), "SSID", path),
              0);
    EXPECT_STREQ(path, "untouched");
    // Out-of-range blocks return 0, and so does a block that lacks the name: SSID1 resolves in
    // block 33 but not in block 1.
    EXPECT_EQ(getUciFormNvram(36, "SSID1", path), 0);
    EXPECT_EQ(getUciFormNvram(0, "SSID1", path), 0);
    EXPECT_EQ(getUciFormNvram(1, "SSID1", path), 0);  // other block
}

// A name to search, the block getUciBlockIndex should return, and the text of the second debug
// line it prints.
struct SearchCase {
    const char *name;
    int block;
    const char *flag_line;
};

TEST(Tables, SearchOverAllTablesTakesTheFirstBlock)
{
    // The printed flag is one more than the returned block. Password is found in block 27 (prints
    // 28) even though block 35 also has it, so the first block wins. noSuchName, which is in no
    // table, returns 35 and prints 36, the same values a name of the last block gives.
    const SearchCase cases[] = {
        {"Password", 27, "iSearchFlag = 28 \n"},   {"myApUuid", 35, "iSearchFlag = 36 \n"},
        {"dhcpEnd", 2, "iSearchFlag = 3 \n"},      {"DDNSEnabled", 1, "iSearchFlag = 2 \n"},
        {"noSuchName", 35, "iSearchFlag = 36 \n"},
    };
    for (const SearchCase &c : cases) {
        // getUciBlockIndex prints two debug lines on stdout. Capturing them lets the exact text,
        // including the fixed line markers, be compared.
        testing::internal::CaptureStdout();
        int block = getUciBlockIndex(c.name);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(block, c.block) << c.name;
        EXPECT_EQ(out, std::string("function:[getUciBlockIndex], line:[00328]DBG:pstrNvramCmd = ") +
                           c.name +
                           " \nfunction:[getUciBlockIndex], line:[00341]DBG:" + c.flag_line);
    }
    testing::internal::CaptureStdout();
    // Returns 33 for SSID1. Its output is captured only to keep it out of the test log.
    EXPECT_EQ(nvram_get_block_index("SSID1"), 33);
    testing::internal::GetCapturedStdout();
}

// Every name of every table, including names several blocks share and names
// a table repeats: the block and path found are those of a row-by-row search
// (first block in order, first row of the block).
TEST(Tables, EveryNameFindsItsFirstBlockAndRow)
{
    // Counts rows whose name first occurs in an earlier block, where the first-block rule and the
    // per-block lookup give different blocks.
    int shared = 0;
    for (int block = 1; block <= NVTRANS_BLOCK_COUNT; ++block) {
        const nvtrans_row *table = getTransNVPointFormFileFlag(block);
        for (int r = 0; r < getTransNVLengthFormFileFlag(block); ++r) {
            const char *name = table[r].name;
            int first_block = 0;
            // Reference search: the first block in order with any row of this name. The outer loop
            // stops once that block is set.
            for (int b = 1; b <= NVTRANS_BLOCK_COUNT && !first_block; ++b)
                for (int i = 0; i < getTransNVLengthFormFileFlag(b); ++i)
                    if (std::strcmp(getTransNVPointFormFileFlag(b)[i].name, name) == 0)
                        first_block = b;
            int first_row = 0;
            // Always ends at row r at the latest, since row r carries the name.
            while (std::strcmp(table[first_row].name, name) != 0)
                ++first_row;
            shared += first_block != block;
            // Larger than any path, all under 128 bytes by the shape test.
            char path[512] = "";
            testing::internal::CaptureStdout();
            const int found_block = getUciBlockIndex(name);
            // Looking the name up in its own block must give that block's first row with the name,
            // even when earlier blocks also have it.
            const int found = getUciFormNvram(block, name, path);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(found_block, first_block) << name;
            EXPECT_EQ(found, 1) << name;
            EXPECT_STREQ(path, table[first_row].path) << name << " in block " << block;
        }
    }
    // At least one name occurs in several blocks, so the first-block rule is really exercised.
    EXPECT_GT(shared, 0);  // the tables do share names
}

// One lookup prints one debug line giving the name and the path it resolved to.
TEST(Tables, GetUciFormNvramReportsNameAndPath)
{
    char path[128] = "";
    testing::internal::CaptureStdout();
    getUciFormNvram(2, "dhcpEnd", path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "function:[getUciFormNvram], line:[00310]DBG:pstrNvramCmd = dhcpEnd, "
              "pstrUciCmd = dhcp.lan.limit\n");
}

// On a valid block, getFirstValidUci writes the same path kShapes lists first for that block and
// returns 1. Out-of-range blocks return 0 and leave the buffer as it was.
TEST(Tables, FirstValidPathNamesThePackage)
{
    char path[128] = "";
    EXPECT_EQ(getFirstValidUci(2, path), 1);
    EXPECT_STREQ(path, "dhcp.@dnsmasq[0].domainneeded");
    EXPECT_EQ(getFirstValidUci(33, path), 1);
    EXPECT_STREQ(path, "wireless.wifi0.type");
    for (int block : {0, 36, -1}) {
        // Seeded with "x" so that any write on the failure path shows.
        strcpy(path, "x");
        EXPECT_EQ(getFirstValidUci(block, path), 0) << block;
        EXPECT_STREQ(path, "x");
    }
}

}  // namespace
