// macwriter writemacaddr BASE: stores the factory MAC addresses derived from
// BASE in the "art" partition, keeping every other byte of it.
#include "art_image.h"
#include "mac_derive.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

int write_mac_addresses(const char *arg)
{
    // Only the first 12 characters are the address; anything after them is
    // ignored.
    const std::string base(std::string_view(arg).substr(0, 12));
    if (!macwriter::is_valid_base(base)) {
        std::fprintf(stderr,
                     "macwriter: base MAC address must be 12 hexadecimal digits "
                     "without separators (e.g. 00aabbccddee), not '%s'\n",
                     arg);
        return 1;
    }
    // Without a complete image of the partition nothing may be written back:
    // the blanks would overwrite the radio calibration data.
    std::vector<uint8_t> image = macwriter::read_art_image();
    if (image.empty()) {
        std::fputs("macwriter: art partition not readable, nothing written\n", stderr);
        return 1;
    }
    const auto macs = *macwriter::derive_addresses(base);
    const auto &m = macs[0];
    std::printf("\r\noutput=%s--%s--%d--%02x", base.c_str(), "", m[0], 0);
    std::printf("\r\n%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    std::fflush(stdout);

    macwriter::place_addresses(image, macs);
    if (!macwriter::write_art_image(image)) return 1;

    sleep(2);
    if (macwriter::read_art_image() != image) {
        std::fputs("macwriter: art partition reads back different bytes\n", stderr);
        return 1;
    }
    std::printf("\nwrite ok");
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::puts("\r\npara error\r");
        return 1;
    }
    if (std::strcmp(argv[1], "writemacaddr") != 0) {
        std::printf("\n papr err 2");
        return 1;
    }
    return write_mac_addresses(argv[2]);
}
