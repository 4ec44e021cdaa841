#include "action_plan.h"

#include <climits>
#include <cstdlib>

#include "nexcommon.h"

namespace sysctld {

namespace {

// The 802 command lives in a 128-byte buffer on the device; a time zone text
// that does not fit is not written at all (a cut command would be broken).
constexpr std::size_t kTzCommandSize = 128;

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
// also gets an address from a DHCP server on the LAN side.
void add_bridge_probe(std::vector<Step> &steps)
{
    steps.push_back(cmd("killall udhcpc"));
    steps.push_back(cmd("ifconfig br-lan:1 192.168.77.77"));
    steps.push_back(cmd("udhcpc -i br-lan:1 -p /var/run/udhcpc-brtest.pid &"));
}

// The time zone goes to the shell as one quoted word so that no character of
// it can change the command.
void add_time_zone(std::vector<Step> &steps, const std::string &tz)
{
    char quoted[COMLIB_MSG_TEXT_SIZE * 4 + 3];
    if (!shellQuoteComlib(tz.c_str(), quoted, sizeof quoted)) return;
    std::string command = std::string("echo ") + quoted + " > /etc/TZ";
    if (command.size() < kTzCommandSize) steps.push_back(cmd(std::move(command)));
}

}  // namespace

std::vector<Step> plan_action(const ActionInput &in)
{
    std::vector<Step> steps;
    switch (in.type) {
        case 103:
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            add_bridge_probe(steps);
            break;
        case 200:
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            break;
        case 300:
            steps.push_back(cmd("sleep 2 &&reboot &"));
            break;
        case 301:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("firstboot -y && sleep 2 && mtd -r erase rootfs_data"));
            break;
        case 302:
            steps.push_back({StepKind::kPrint, "SYSTEM_UPGRADE:"});
            steps.push_back(cmd("sleep 1"));
            steps.push_back({StepKind::kSystem, "/sbin/sysupgrade /tmp/tmpFW &"});
            break;
        case 401:
            add_network_restart(steps);
            steps.push_back(cmd("killall netprobe.sh"));
            steps.push_back(cmd("killall lampd"));
            steps.push_back(cmd("netprobe.sh &"));
            steps.push_back(cmd("lampd &"));
            if (!in.lan_dhcpd_on) add_bridge_probe(steps);
            break;
        case 800:
        case 801:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("/etc/init.d/ddns restart"));
            break;
        case 802:
            steps.push_back(cmd("sleep 1"));
            add_time_zone(steps, in.text);
            steps.push_back(cmd("/etc/init.d/sysntpd restart"));
            break;
        case 803:
        case 804:
        case 805:
        case 806:
        case 807:
        case 808:
        case 809:
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("/etc/init.d/firewall restart"));
            break;
        case 811:
            steps.push_back(cmd("killall wanguard"));
            steps.push_back(cmd("sleep 1"));
            steps.push_back(cmd("wanguard &"));
            [[fallthrough]];
        case 810:
            steps.push_back(cmd("sleep 1"));
            add_network_restart(steps);
            steps.push_back(cmd("/etc/init.d/firewall restart"));
            break;
        default:
            break;
    }
    return steps;
}

std::string language_command(int lang_type)
{
    static const char *const kFiles[] = {"en", "sc", "tc", "gr", "fr",
                                         "ep", "el", "ru", "pu", "jp"};
    const char *file = (lang_type >= 0 && lang_type <= 9) ? kFiles[lang_type] : "sc";
    return std::string("cp -f /webs/static/js/lang") + file + ".js /webs/static/js/lang.js";
}

int decimal_value(const char *text)
{
    if (!text) return 0;
    // strtol rather than atoi: an over-long number must not be undefined.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace sysctld
