#include "action_plan.h"

#include "nexcommon.h"
#include "shell_word.h"

namespace sysctld {

using base::SystemAction;

namespace {

// The 802 command lives in a 128-byte buffer on the device; a time zone text
// that does not fit is not written at all (a cut command would be broken).
constexpr std::size_t kTzCommandSize = 128;

constexpr const char *kStopProbeClient =
    "pid=$(cat /var/run/udhcpc-brtest.pid 2>/dev/null) && "
    "[ \"$(cat /proc/$pid/comm 2>/dev/null)\" = udhcpc ] && kill \"$pid\" && "
    "for i in 1 2 3 4 5; do [ -e /proc/$pid ] || break; sleep 1; done";

Step cmd(std::string text)
{
    return {StepKind::kCommand, std::move(text)};
}

void add_network_restart(std::vector<Step> &steps)
{
    steps.push_back(cmd("/etc/init.d/network restart"));
    steps.push_back(cmd("/etc/init.d/dnsmasq stop"));
    steps.push_back(cmd("/etc/init.d/dnsmasq start"));
}

// A second address on the LAN bridge and a DHCP client on it, so the device
// also gets an address from a DHCP server on the LAN side. The probe's earlier
// client is found through its own pid file (checked to still be a udhcpc) and
// stopped, and its end awaited so that its exit cannot remove the new
// client's pid file; the WAN's DHCP client is never touched.
void add_bridge_probe(std::vector<Step> &steps)
{
    steps.push_back(cmd(kStopProbeClient));
    steps.push_back(cmd("ifconfig br-lan:1 192.168.77.77"));
    steps.push_back(cmd("udhcpc -i br-lan:1 -p /var/run/udhcpc-brtest.pid &"));
}

// The time zone goes to the shell as one quoted word so that no character of
// it can change the command.
void add_time_zone(std::vector<Step> &steps, const std::string &tz)
{
    std::string command = "echo " + base::shell_word(tz) + " > /etc/TZ";
    if (command.size() < kTzCommandSize) steps.push_back(cmd(std::move(command)));
}

}  // namespace

bool is_system_action(int type)
{
    // No default: the compiler names a system action missing here.
    switch (static_cast<SystemAction>(type)) {
        case SystemAction::kWanChange:
        case SystemAction::kLanChange:
        case SystemAction::kReboot:
        case SystemAction::kFactoryReset:
        case SystemAction::kFirmwareUpgrade:
        case SystemAction::kFirmwareUpgradeFactory:
        case SystemAction::kWirelessChange:
        case SystemAction::kWireless24Change:
        case SystemAction::kDdnsV4Change:
        case SystemAction::kDdnsV6Change:
        case SystemAction::kTimeZoneChange:
        case SystemAction::kPortForwardChange:
        case SystemAction::kDmzChange:
        case SystemAction::kRemoteManagementChange:
        case SystemAction::kPortFilterChange:
        case SystemAction::kIpFilterChange:
        case SystemAction::kMacFilterChange:
        case SystemAction::kUrlFilterChange:
        case SystemAction::kVpnClientChange:
        case SystemAction::kCellularChange:
        case SystemAction::kDhcpChange:
            return true;
    }
    return false;
}

std::vector<Step> plan_action(const ActionInput &in)
{
    std::vector<Step> steps;
    switch (static_cast<SystemAction>(in.type)) {
        case SystemAction::kWanChange:
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            if (!in.lan_dhcpd_on) add_bridge_probe(steps);
            break;
        case SystemAction::kLanChange:
            // The LAN address moves the remote-management redirect too.
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            steps.push_back(cmd("/etc/init.d/firewall restart"));
            break;
        case SystemAction::kReboot:
            steps.push_back(cmd("sleep 2 &&reboot &"));
            break;
        case SystemAction::kFactoryReset:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("firstboot -y && sleep 2 && mtd -r erase rootfs_data"));
            break;
        case SystemAction::kFirmwareUpgrade:
            steps.push_back({StepKind::kPrint, "SYSTEM_UPGRADE:"});
            steps.push_back(cmd("sleep 1"));
            steps.push_back({StepKind::kSystem, "/sbin/sysupgrade /tmp/tmpFW &"});
            break;
        case SystemAction::kFirmwareUpgradeFactory:
            steps.push_back({StepKind::kPrint, "SYSTEM_UPGRADE:"});
            steps.push_back(cmd("sleep 1"));
            steps.push_back({StepKind::kSystem, "/sbin/sysupgrade -n /tmp/tmpFW &"});
            break;
        case SystemAction::kWirelessChange:
            add_network_restart(steps);
            steps.push_back(cmd("killall netprobe.sh"));
            steps.push_back(cmd("killall lampd"));
            steps.push_back(cmd("netprobe.sh &"));
            steps.push_back(cmd("lampd &"));
            if (!in.lan_dhcpd_on) add_bridge_probe(steps);
            break;
        case SystemAction::kWireless24Change:
            steps.push_back(cmd("wifi"));
            break;
        case SystemAction::kDdnsV4Change:
        case SystemAction::kDdnsV6Change:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("/etc/init.d/ddns restart"));
            break;
        case SystemAction::kTimeZoneChange:
            steps.push_back(cmd("sleep 1"));
            add_time_zone(steps, in.text);
            steps.push_back(cmd("/etc/init.d/sysntpd restart"));
            break;
        case SystemAction::kPortForwardChange:
        case SystemAction::kDmzChange:
        case SystemAction::kRemoteManagementChange:
        case SystemAction::kPortFilterChange:
        case SystemAction::kIpFilterChange:
        case SystemAction::kMacFilterChange:
        case SystemAction::kUrlFilterChange:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("/etc/init.d/firewall restart"));
            break;
        case SystemAction::kCellularChange:
            steps.push_back(cmd("killall wanguard"));
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("wanguard &"));
            [[fallthrough]];
        case SystemAction::kVpnClientChange:
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            steps.push_back(cmd("/etc/init.d/firewall restart"));
            break;
        case SystemAction::kDhcpChange:
            // The addresses of the LAN stay: only the DHCP server reads its
            // configuration again.
            steps.push_back(cmd("/etc/init.d/dnsmasq restart"));
            break;
    }
    return steps;
}

}  // namespace sysctld
