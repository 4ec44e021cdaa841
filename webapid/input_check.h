// Checks of request values shared by the handlers.
#pragma once

namespace webapid {

// 0 when text is a dotted IPv4 address (7-15 characters, digits and exactly three
// dots, not starting with a dot, each field below 256; an empty field reads as 0).
int check_ipv4(const char *text);
// 0 when text is exactly XX:XX:XX:XX:XX:XX with hexadecimal digits of either case.
int check_mac(const char *text);

}  // namespace webapid
