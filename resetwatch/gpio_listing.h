// Reading the reset button out of the kernel's GPIO debug listing.
#pragma once

#include <cstdio>

namespace resetwatch {

// Levels of the two watched inputs: -1 not seen in the listing, 0 low, 1 high.
struct ButtonState {
    int reset = -1;   // GPIO 17, the reset button (active low)
    int second = -1;  // GPIO 11, must be present for a poll to count
};

// Applies one listing line. A later line for the same input overrides an
// earlier one; "lo" anywhere in the line reads as low.
void apply_gpio_line(ButtonState &state, const char *line);

// Reads the whole listing from `in`, line by line in pieces of at most 255
// characters. True when both inputs were seen.
bool read_gpio_listing(std::FILE *in, ButtonState &state);

// One poll: runs the listing command through a pipe. False when the pipe
// cannot be opened or an input is missing.
bool poll_buttons(ButtonState &state);

}  // namespace resetwatch
