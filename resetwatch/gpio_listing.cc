/*
 * Reads the two watched button inputs from the kernel's GPIO debug listing: poll_buttons pipes the
 * listing command into read_gpio_listing, which passes each line to apply_gpio_line.
 */
#include "gpio_listing.h"

#include <cstring>

#include "stream.h"

namespace resetwatch {

namespace {

constexpr const char *kListingCommand = "cat /sys/kernel/debug/gpio";

int level_of(const char *line)
{
    return std::strstr(line, "lo") ? 0 : 1;
}

}  // namespace

void apply_gpio_line(ButtonState &state, const char *line)
{
    // "gpio-17" is checked first, so a line naming both inputs sets only reset.
    if (std::strstr(line, "gpio-17"))
        state.reset = level_of(line);
    else if (std::strstr(line, "gpio-11"))
        state.second = level_of(line);
}

bool read_gpio_listing(std::FILE *in, ButtonState &state)
{
    // Cleared first so an input absent from the listing stays at -1 and makes the result false.
    state = ButtonState{};
    char buf[256];  // the listing is read in pieces of at most 255 characters
    for (;;) {
        std::memset(buf, 0, sizeof buf);
        if (!std::fgets(buf, sizeof buf, in)) break;
        apply_gpio_line(state, buf);
    }
    return state.reset != -1 && state.second != -1;
}

bool poll_buttons(ButtonState &state)
{
    // Cleared before the pipe opens, so a failed open also leaves both inputs at -1.
    state = ButtonState{};
    base::UniquePipe pipe = base::open_pipe(kListingCommand);
    if (!pipe.get()) return false;
    return read_gpio_listing(pipe.get(), state);
}

}  // namespace resetwatch
