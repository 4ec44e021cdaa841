// resetwatch: factory reset when the reset button is held for four polls.
// Runs until the device reboots; whoever starts it puts it in the background.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gpio_listing.h"

namespace {

constexpr int kHoldPolls = 4;  // consecutive low polls that mean "reset"

void signal_reset_and_run()
{
    std::puts("reset hold > 3\r");
    std::fflush(stdout);
    // The exit status of the LED and reset commands is not checked.
    (void)std::system("echo timer > /sys/class/leds/ap147:green:extred/trigger");
    (void)std::system("echo 100 > /sys/class/leds/ap147:green:extred/delay_on");
    (void)std::system("echo 100 > /sys/class/leds/ap147:green:extred/delay_off");
    sleep(3);
    (void)std::system("jffs2reset -y && reboot &");
}

}  // namespace

int main()
{
    int pressed = 0;
    for (;;) {
        sleep(1);
        resetwatch::ButtonState state;
        if (!resetwatch::poll_buttons(state)) continue;  // a failed poll keeps the count
        if (state.reset != 0) {
            pressed = 0;
            continue;
        }
        if (++pressed < kHoldPolls) continue;
        pressed = 0;
        signal_reset_and_run();
    }
}
