// wpsextend: turns an unconfigured device into a WISP repeater by WPS
// push-button pairing on the Wi-Fi client interface, then reboots.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nexcommon.h"
#include "nexplatcommon.h"
#include "number.h"
#include "stream.h"
#include "pairing.h"

namespace {

constexpr const char *kLockFile = "/tmp/wpsextenlock";
constexpr int kPollBudget = 61;  // polls, 2 s apart: about two minutes
constexpr int kPollSeconds = 2;
constexpr const char *kLed = "/sys/class/leds/ap147:green:extred";

void remove_lock()
{
    std::remove(kLockFile);
}

void run(const std::string &command)
{
    doSystemCmdComlib("%s", command.c_str());
}

void led(const char *file, const char *value, const char *gap = " ")
{
    run(std::string("echo ") + value + " >" + gap + kLed + "/" + file);
}

int read_number(const char *name, int size)
{
    return base::read_decimal(size,
                              [&](char *value, int n) { nvram_get_Platformlib(name, value, n); });
}

// At most size-1 bytes of a command's output, as the fixed buffers hold it.
std::string output_of(const char *command, int size)
{
    std::string out(static_cast<std::size_t>(size), '\0');
    if (doShellComlib(command, out.data(), size) < 0) return {};
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Reads the WPA status; false when wpa_cli cannot be started.
bool read_status(std::string &status)
{
    base::UniquePipe p = base::open_pipe("wpa_cli -i wlan0 status");
    if (!p) return false;
    char line[256];  // status lines of up to 255 characters
    while (std::fgets(line, sizeof line, p.get()))
        status += line;
    return true;
}

void start_wps()
{
    std::puts("start wps");
    run("killall stawatch");
    led("trigger", "timer");
    led("delay_on", "200", "  ");
    led("delay_off", "200", "  ");
    run("uci set wireless.default_wisp_radio0.disabled=0");
    run("uci set wireless.default_wisp_radio0.wps_pushbutton=1");
    run("uci commit wireless");
    usleep(200 * 1000);
    run("wifi");
    sleep(4);
    run("wpa_cli -i wlan0 wps_pbc");
}

// Reads what the pairing produced and writes the repeater configuration.
// False when the SSID cannot be read (polling goes on).
bool configure(int &successes)
{
    std::puts("wps ok");
    const auto ssid = wpsextend::parse_ssid(output_of("wpa_cli -i wlan0 get_network 1 ssid", 256));
    if (ssid.error) {
        std::printf("error %d\n", ssid.error);
        successes = 0;
        return false;
    }
    std::printf("ssid=%s\n", ssid.ssid.c_str());

    std::string key_mgmt;
    std::string status;
    if (!read_status(status)) {
        std::puts("error 3");
        successes = 0;
    } else if (auto word = wpsextend::parse_key_mgmt(status)) {
        key_mgmt = *word;
    } else {
        std::puts("error 4");
        successes = 0;
    }
    std::printf("key_mgmt =%s\n", key_mgmt.c_str());
    const std::string psk_output = output_of("wpa_cli -i wlan0 get_network 1 psk ", 128);
    std::printf("psk =%s\n", psk_output.c_str());

    for (const auto &command :
         wpsextend::wisp_commands(ssid.ssid, key_mgmt, wpsextend::parse_psk(psk_output)))
        run(command);
    return true;
}

[[noreturn]] void succeed()
{
    led("trigger", "none");
    led("brightness", "1");
    sleep(5);
    led("brightness", "0");
    run("reboot");
    // The reboot ends this process. Until it does, nothing more is done: the
    // timeout path must not switch the new uplink off again.
    for (;;)
        sleep(kPollSeconds);
}

[[noreturn]] void time_out()
{
    std::puts("wps timeout");
    led("trigger", "none");
    led("brightness", "0");
    run("uci set wireless.default_wisp_radio0.disabled=1");
    run("uci set wireless.default_wisp_radio0.wps_pushbutton=0");
    run("uci commit wireless");
    sleep(5);
    run("reboot");
    std::exit(0);
}

}  // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!base::open_file(kLockFile, "w")) {
        std::puts("do not excute pro");
        return -1;
    }
    std::atexit(remove_lock);

    if (read_number("devisconfig", 16) == 1) {
        std::puts("device is configed so exit 1 ");
        return -3;
    }
    if (read_number("DisabledSta", 32) == 0) {
        std::puts("device is configed so exit 2 ");
        return -2;
    }

    start_wps();
    int successes = 0;
    for (int poll = 1;; ++poll) {
        sleep(kPollSeconds);
        if (poll >= kPollBudget) time_out();
        if (!getWifiWpsStatusPlatformlib("wlan0")) {
            successes = 0;
            continue;
        }
        // Two consecutive positive polls: one can be a transient state.
        if (++successes < 2) continue;
        if (configure(successes)) succeed();
    }
}
