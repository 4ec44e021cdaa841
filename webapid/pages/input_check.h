// Checks of request values shared by the handlers.
#pragma once

#include <stdint.h>

#include <string>

namespace webapid {

// An address that passes check_ipv4 and has no empty field, as one number in
// *value; false otherwise.
bool address_value(const char *text, uint32_t *value);
// The dotted text of an address number.
std::string address_text(uint32_t value);

// 0 when text is a dotted IPv4 address (7-15 characters, digits and exactly three
// dots, not starting with a dot, each field below 256; an empty field reads as 0).
int check_ipv4(const char *text);
// 0 when text is exactly XX:XX:XX:XX:XX:XX with hexadecimal digits of either case.
int check_mac(const char *text);

// Addresses the device gives itself or routes through, where a wrong one would
// cut the administrator off. 0 when text passes check_ipv4, has no empty field
// and is none of 0.0.0.0, 255.255.255.255, 127.x.x.x or a multicast address
// (224-239.x.x.x); -1 otherwise.
int check_host_ipv4(const char *text);
// 0 when text passes check_ipv4, has no empty field and is a non-zero netmask
// whose one bits are contiguous from the top; -1 otherwise.
int check_netmask(const char *text);
// The device's own address on one of its networks: 0 when ip passes
// check_host_ipv4, mask passes check_netmask and leaves room for devices (at
// most 255.255.255.252), and ip is neither the network nor the broadcast
// address of its subnet; -1 otherwise.
int check_own_subnet(const char *ip, const char *mask);
// A gateway for the device's address ip/mask (which passed check_own_subnet):
// 0 when gw passes check_host_ipv4, lies inside the subnet and is not ip itself.
int check_gateway(const char *ip, const char *mask, const char *gw);
// True when the subnets ip1/mask1 and ip2/mask2 share an address; false also
// when either pair is not a valid address and netmask.
bool subnets_overlap(const char *ip1, const char *mask1, const char *ip2, const char *mask2);
// 0 when text is a decimal number from 576 to 1500 written with at most 7
// digits (what an 8-byte MTU buffer reads back); -1 otherwise.
int check_mtu(const char *text);

// True when text is a decimal number (digits only, at most 9) from min to max:
// what a page stores as a number must be one, so that the programs reading it
// see the value the page showed.
bool decimal_within(const char *text, int min, int max);
// The 20 MHz channels of the radios: 1 to 14 on 2.4 GHz; 36 to 64, 100 to 144
// and 149 to 165, every fourth, on 5 GHz.
bool channel_2g(int channel);
bool channel_5g(int channel);

}  // namespace webapid
