/*
 * Checks plan_action against the exact commands expected for each message type, comparing whole
 * step lists so that order matters. The table test compares only the step texts, the upgrade test
 * compares whole Step values with their kinds, and the time zone test checks how the zone string
 * is quoted into its echo step. kNetwork and kProbe are shared runs of commands that join splices
 * into the expected lists.
 */
#include "action_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sysctld {
namespace {

// Drops the step kinds so that the table can be written as plain strings; a changed kind goes
// unnoticed by the table test.
std::vector<std::string> texts(const std::vector<Step> &steps)
{
    std::vector<std::string> out;
    for (const auto &s : steps)
        out.push_back(s.text);
    return out;
}

const std::vector<std::string> kNetwork = {"/etc/init.d/network restart",
                                           "/etc/init.d/dnsmasq stop", "/etc/init.d/dnsmasq start"};
// Expected only when lan_dhcpd_on is false: it stops an earlier probe client, but only while the
// pid file's process is still udhcpc, waits up to five seconds for it to end, then starts a new
// one.
const std::vector<std::string> kProbe = {
    "pid=$(cat /var/run/udhcpc-brtest.pid 2>/dev/null) && "
    "[ \"$(cat /proc/$pid/comm 2>/dev/null)\" = udhcpc ] && kill \"$pid\" && "
    "for i in 1 2 3 4 5; do [ -e /proc/$pid ] || break; sleep 1; done",
    "ifconfig br-lan:1 192.168.77.77", "udhcpc -i br-lan:1 -p /var/run/udhcpc-brtest.pid &"};

// Concatenates the lists in order; join({{"sleep 1"}, kNetwork}) gives four strings.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ActionPlan, CommandSequencePerType)
{
    const std::vector<std::string> sibling_restart = {"killall netprobe.sh", "killall lampd",
                                                      "netprobe.sh &", "lampd &"};
    const std::vector<std::string> firewall = {"/etc/init.d/firewall restart"};
    // 103 and 401 appear with both flag values because their plans end with kProbe only when the
    // flag is false; 0 and 999 are unknown types and expect no steps.
    struct Case {
        int type;
        bool dhcpd_on;
        std::vector<std::string> expected;
    } cases[] = {
        {103, false, join({{"sleep 1"}, kNetwork, kProbe})},
        {103, true, join({{"sleep 1"}, kNetwork})},
        {200, true, join({{"sleep 1"}, kNetwork, firewall})},
        {300, true, {"sleep 2 &&reboot &"}},
        {301, true, {"sleep 1", "firstboot -y && sleep 2 && mtd -r erase rootfs_data"}},
        {401, true, join({kNetwork, sibling_restart})},
        {401, false, join({kNetwork, sibling_restart, kProbe})},
        {800, true, {"sleep 1", "/etc/init.d/ddns restart"}},
        {801, true, {"sleep 1", "/etc/init.d/ddns restart"}},
        {803, true, join({{"sleep 1"}, firewall})},
        {809, true, join({{"sleep 1"}, firewall})},
        {810, true, join({{"sleep 1"}, kNetwork, firewall})},
        {811, true,
         join({{"killall wanguard", "sleep 1", "wanguard &", "sleep 1"}, kNetwork, firewall})},
        {812, false, {"/etc/init.d/dnsmasq restart"}},
        {402, false, {"wifi"}},
        {0, false, {}},
        {999, false, {}},
    };
    for (const auto &c : cases) {
        ActionInput in;
        in.type = c.type;
        in.lan_dhcpd_on = c.dhcpd_on;
        // All cases run in one test, so the streamed type names the one that failed.
        EXPECT_EQ(texts(plan_action(in)), c.expected) << "type " << c.type;
    }
}

// The upgrade prints its banner first and starts sysupgrade through system().
TEST(ActionPlan, UpgradeStepKinds)
{
    ActionInput in;
    in.type = 302;
    // The banner is printed before the sleep, and sysupgrade runs in the background through
    // system().
    const std::vector<Step> expected = {
        {StepKind::kPrint, "SYSTEM_UPGRADE:"},
        {StepKind::kCommand, "sleep 1"},
        {StepKind::kSystem, "/sbin/sysupgrade /tmp/tmpFW &"},
    };
    EXPECT_EQ(plan_action(in), expected);
    // Without the settings: sysupgrade's -n.
    in.type = 303;
    // Differs from 302 only by the -n of the system() step.
    const std::vector<Step> factory = {
        {StepKind::kPrint, "SYSTEM_UPGRADE:"},
        {StepKind::kCommand, "sleep 1"},
        {StepKind::kSystem, "/sbin/sysupgrade -n /tmp/tmpFW &"},
    };
    EXPECT_EQ(plan_action(in), factory);
    EXPECT_TRUE(is_system_action(303));
}

TEST(ActionPlan, TimeZoneIsOneQuotedWord)
{
    struct Case {
        std::string tz;
        std::string echo;  // empty: no echo step
    } cases[] = {
        {"CST-8", "echo 'CST-8' > /etc/TZ"},
        {"EST5EDT,M3.2.0,M11.1.0", "echo 'EST5EDT,M3.2.0,M11.1.0' > /etc/TZ"},
        {"x\"; reboot; echo \"", "echo 'x\"; reboot; echo \"' > /etc/TZ"},
        {"it's %s$(id)", "echo 'it'\\''s %s$(id)' > /etc/TZ"},
        {std::string(200, 'A'), ""},  // cannot fit the 128-byte command
    };
    // The zone goes between single quotes, so double quotes, semicolons, % and $(...) reach
    // /etc/TZ as written; a single quote inside is closed, escaped and reopened as '\''. A zone
    // too long for the echo loses only that step.
    for (const auto &c : cases) {
        ActionInput in;
        in.type = 802;
        in.text = c.tz;
        std::vector<std::string> expected = {"sleep 1"};
        if (!c.echo.empty()) expected.push_back(c.echo);
        expected.push_back("/etc/init.d/sysntpd restart");
        EXPECT_EQ(texts(plan_action(in)), expected) << c.tz;
    }
}

}  // namespace
}  // namespace sysctld
