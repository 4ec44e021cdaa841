// Traffic, accounting rules, connection counts and client identity against
// the board's real firewall, connection-tracking table and lease file.
#include "nexcommon.h"
#include "board_test_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nexcommon_test;

namespace {

std::string shell_output(const std::string &cmd)
{
    char buf[4096];
    int n = doShellComlib(cmd.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// /proc/net/dev puts the interface name with its colon in awk field 1, received bytes in field 2
// and transmitted bytes in field 10, so the expected text lists recv before sent.
TEST(Traffic, InterfaceTotalsAreTheByteColumns)
{
    unsigned long long sent = 1, recv = 1;
    GetGeneralTrafficType(&sent, &recv, "eth1");
    EXPECT_EQ(shell_output("awk '/eth1:/ {print $2, $10}' /proc/net/dev"),
              std::to_string(recv) + " " + std::to_string(sent) + "\n");

    // Both outputs are preset to 7 so the next check shows that an interface absent from the table
    // leaves them as they were.
    sent = recv = 7;
    GetGeneralTrafficType(&sent, &recv, "nosuch9");
    EXPECT_EQ(7u, sent);
    EXPECT_EQ(7u, recv);
}

TEST(Traffic, AccountingRulesAreAddedOnceAndCounted)
{
    // The test expects no rule for this address at the start, so it needs a firewall without rules
    // from earlier runs.
    EXPECT_EQ(0, IsHaveIptableRule("192.168.1.150"));
    UpdateIptable("192.168.1.150");
    // The second call must not add rules again: grep counts two FORWARD lines for the address
    // after both calls, and IsHaveIptableRule then reports 1.
    UpdateIptable("192.168.1.150");
    EXPECT_EQ(1, IsHaveIptableRule("192.168.1.150"));
    EXPECT_EQ("2\n", shell_output("iptables -nvxL FORWARD | grep -c 192.168.1.150"));

    // Rules with known counters: 5000 bytes down to the client, 3000 up.
    ASSERT_EQ(0, system("iptables -I FORWARD 1 -d 192.168.1.160 -j ACCEPT -c 5 5000 && "
                        "iptables -I FORWARD 2 -s 192.168.1.160 -j ACCEPT -c 3 3000"));
    // The rules above are set with "-c packets bytes": the -d rule carries the 5000 bytes sent
    // towards the client and is read as down, and the -s rule carries the 3000 bytes it sent, read
    // as up.
    unsigned long long up = 0, down = 0;
    GetClientTrafficType("192.168.1.160", &up, &down);
    EXPECT_EQ(5000u, down);
    EXPECT_EQ(3000u, up);
    // An address with no accounting rules must leave the preset 9s in place.
    up = down = 9;
    GetClientTrafficType("192.168.1.170", &up, &down);
    EXPECT_EQ(9u, up);
    EXPECT_EQ(9u, down);
}

TEST(Traffic, OutsideValuesStayOneShellWord)
{
    // Each call below gets text with shell syntax in it. If any of it ran as a command, /tmp/pwned
    // would be created, so the marker is removed first and checked for afterwards.
    unlink("/tmp/pwned");
    EXPECT_EQ(0, IsHaveIptableRule("1.2.3.4'; touch /tmp/pwned; echo '"));
    UpdateIptable("$(touch /tmp/pwned)");
    EXPECT_EQ(0, IsDhcpIp("`touch /tmp/pwned`"));
    EXPECT_NE(0, access("/tmp/pwned", F_OK));
}

// Opens TCP connections and UDP flows between 127.0.0.77 and itself and keeps
// them open for the duration of a test.
class Connections : public ::testing::Test {
protected:
    // A failed ASSERT here ends the test before its body runs, and TearDown still closes every
    // descriptor collected so far.
    void SetUp() override
    {
        if (access("/proc/net/nf_conntrack", R_OK) != 0)
            GTEST_SKIP() << "no connection tracking in this kernel";
        // Connection tracking starts in a network namespace once a rule needs it.
        ASSERT_EQ(0, system("iptables -C INPUT -m conntrack --ctstate ESTABLISHED -j ACCEPT "
                            "2>/dev/null || iptables -A INPUT -m conntrack --ctstate "
                            "ESTABLISHED -j ACCEPT"));
        // Port 0 lets the kernel pick a free port. getsockname reads the chosen port back into
        // addr so that connect can reach the listener.
        sockaddr_in addr = local(0);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(0, bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
        ASSERT_EQ(0, listen(listener_, 8));
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
        // Each pass keeps both ends of one TCP connection, so the three passes make three
        // connections. That is the count CountsTrackedFlows expects for 127.0.0.77.
        for (int i = 0; i < 3; ++i) {
            int c = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_EQ(0, connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
            fds_.push_back(c);
            fds_.push_back(accept(listener_, nullptr, nullptr));
        }
        int server = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in udp = local(0);
        ASSERT_EQ(0, bind(server, reinterpret_cast<sockaddr *>(&udp), sizeof udp));
        len = sizeof udp;
        getsockname(server, reinterpret_cast<sockaddr *>(&udp), &len);
        fds_.push_back(server);
        // Each unbound client socket gets its own source port when it sends, so the two datagrams
        // make two separate UDP flows to the server.
        for (int i = 0; i < 2; ++i) {
            int c = socket(AF_INET, SOCK_DGRAM, 0);
            sendto(c, "x", 1, 0, reinterpret_cast<sockaddr *>(&udp), sizeof udp);
            fds_.push_back(c);
        }
    }
    void TearDown() override
    {
        for (int fd : fds_)
            close(fd);
        // listener_ is kept out of fds_ and starts at -1, so a SetUp that skipped before creating
        // it closes nothing here.
        if (listener_ >= 0) close(listener_);
    }
    // Builds the fixture's local address with the port converted to network byte order.
    static sockaddr_in local(uint16_t port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.77", &a.sin_addr);
        return a;
    }
    int listener_ = -1;
    std::vector<int> fds_;
};

// The per-client counts must be exact. The whole-table counts only need to be at least as large,
// because other flows on the board are counted too.
TEST_F(Connections, CountsTrackedFlows)
{
    int count = -1;
    EXPECT_EQ(0, GetClientTCPConnectNumber("127.0.0.77", &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(0, GetClientUDPConnectNumber("127.0.0.77", &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, GetGeneralTCPConnectNumber(&count));
    EXPECT_GE(count, 3);
    EXPECT_EQ(0, GetGeneralUDPConnectNumber(&count));
    EXPECT_GE(count, 2);
    EXPECT_EQ(0, GetClientTCPConnectNumber("127.0.0.99", &count));
    EXPECT_EQ(0, count);
}

// A nonblocking connect to an address that never answers returns at once. The socket goes into
// fds_ so that TearDown closes it.
TEST_F(Connections, OpeningHandshakesAreNotCounted)
{
    // A connection attempt that is never answered stays in SYN_SENT.
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in far = {};
    far.sin_family = AF_INET;
    far.sin_port = htons(9);
    inet_pton(AF_INET, "10.0.0.1", &far.sin_addr);
    connect(c, reinterpret_cast<sockaddr *>(&far), sizeof far);
    fds_.push_back(c);
    std::string table = read_file("/proc/net/nf_conntrack");
    if (table.find("dst=10.0.0.1 sport") == std::string::npos)
        GTEST_SKIP() << "the attempt left no tracked entry";
    int count = -1;
    // The client text is matched against conntrack lines, so this string selects the unanswered
    // attempt's entry. The test expects that entry not to be counted.
    EXPECT_EQ(0, GetClientTCPConnectNumber("dst=10.0.0.1 ", &count));
    EXPECT_EQ(0, count);
}

// Lease lines read: expiry, MAC, IP, host name, client id. The second lease has "*" for its name.
TEST(ClientIdentity, LeasesAndHostNames)
{
    // The board's DHCP server rewrites the lease file whenever a lease changes.
    ASSERT_EQ(0, system("/etc/init.d/dnsmasq stop"));
    write_file("/tmp/dhcp.leases",
               "1798761600 a4:5e:60:3c:11:0a 192.168.1.10 laptop 01:a4:5e:60:3c:11:0a\n"
               "1798750800 f4:f5:d8:02:6b:c3 192.168.1.123 * *\n");
    EXPECT_EQ(1, IsDhcpIp("192.168.1.10"));
    EXPECT_EQ(1, IsDhcpIp("192.168.1.1"));  // unanchored: matches .10 and .123
    EXPECT_EQ(0, IsDhcpIp("192.168.1.99"));

    char name[128] = {};
    // A lease without a name gives back the literal "*".
    EXPECT_EQ(1, GetDHCPHostName("192.168.1.123", name));
    EXPECT_STREQ("*", name);
    // The lookup also matches a MAC address.
    EXPECT_EQ(1, GetDHCPHostName("a4:5e:60:3c:11:0a", name));
    EXPECT_STREQ("laptop", name);
    EXPECT_EQ(0, GetDHCPHostName("192.168.1.99", name));
    EXPECT_STREQ("laptop", GetHostName("192.168.1.10"));

    // stdout is captured because GetHostName prints a message when the address does not parse.
    testing::internal::CaptureStdout();
    EXPECT_STREQ("unknown", GetHostName("not-an-address"));
    EXPECT_EQ("inet_aton error.\n", testing::internal::GetCapturedStdout());

    // Once the lease file is gone, both lookups report no match.
    unlink("/tmp/dhcp.leases");
    EXPECT_EQ(0, IsDhcpIp("192.168.1.10"));
    EXPECT_EQ(0, GetDHCPHostName("192.168.1.10", name));
}

TEST(ClientIdentity, ManufacturerFromThePrefixList)
{
    // The prefix list uses upper-case hex joined by dashes, then "(hex)" and the name after tabs.
    // Queries in lower case still match.
    write_file("/etc/BrandInfo",
               "00-03-7F   (hex)\t\tAtheros Communications, Inc.\n"
               "A4-5E-60   (hex)\t\tApple, Inc.\n"
               "BE-EF-00 short\n");
    // Nine bytes are room for "xx-xx-xx" plus its terminator.
    char oui[9];
    GetMacOUI("a4:5e:60:3c:11:0a", oui);
    char line[64];
    EXPECT_EQ(1, QueryClientManufacturer(oui, line, sizeof line));
    EXPECT_STREQ("Apple, Inc.", line);
    char small[8];
    EXPECT_EQ(1, QueryClientManufacturer("00-03-7f", small, sizeof small));
    EXPECT_STREQ("Atheros", small);  // cut to the caller's buffer
    EXPECT_EQ(0, QueryClientManufacturer("be-ef-00", line, sizeof line));  // too short
    EXPECT_EQ(0, QueryClientManufacturer("12-34-56", line, sizeof line));

    // The lookup always reads the device's own list.
    const char *saved = pcBrandInfoPath;
    pcBrandInfoPath = "/nonexistent/BrandInfo";
    EXPECT_EQ(1, QueryClientManufacturer(oui, line, sizeof line));
    pcBrandInfoPath = saved;
    EXPECT_STREQ("Apple, Inc.", line);
}

TEST(TrafficRecord, PublishedAtOnceAndReadBackByKey)
{
    // Removing the scratch file first means only the two records below are published.
    unlink("/tmp/trafficdatatmp");
    WriteTrafficDataToTmpFile("192.168.1.10", 123456789012ULL, 42, 7);
    // The second field is 64-bit and holds more than 32 bits. The third is unsigned int at its
    // maximum, 4294967295, and must round-trip unchanged.
    WriteTrafficDataToTmpFile("192.168.1.20", 1, 2, 4294967295u);
    // Publishing must write the records to /tmp/trafficdata in the order they were written and
    // remove the scratch file.
    UpateTrafficDataToFile();
    EXPECT_EQ("192.168.1.10 123456789012 42 7\n192.168.1.20 1 2 4294967295\n",
              read_file("/tmp/trafficdata"));
    EXPECT_NE(0, access("/tmp/trafficdatatmp", F_OK));

    unsigned long long a = 0, b = 0;
    unsigned int c = 0;
    ReadTrafficOldDataFormFile("192.168.1.20", &a, &b, &c);
    EXPECT_EQ(1u, a);
    EXPECT_EQ(2u, b);
    EXPECT_EQ(4294967295u, c);
    // For an address with no record, all three outputs are reset to 0, even though a and b held 1
    // and 2 before the call.
    ReadTrafficOldDataFormFile("192.168.1.99", &a, &b, &c);
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    EXPECT_EQ(0u, c);
}

}  // namespace
