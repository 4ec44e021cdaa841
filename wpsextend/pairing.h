// What wpsextend takes from wpa_cli after a WPS pairing, and the WISP
// configuration it writes from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wpsextend {

// Result of reading the SSID from "get_network 1 ssid" output: the text
// between the first and the last double quote; error 1 when there is no
// quote, 2 when there is only one.
struct SsidResult {
    std::string ssid;
    int error = 0;
};
SsidResult parse_ssid(const std::string &output);

// Key management word: the text after the first 9 characters of the first
// line containing "key_mgmt" (line end dropped). None when no line has it.
std::optional<std::string> parse_key_mgmt(const std::string &status);

// The passphrase as wpa_cli prints it, reduced to the configured value:
// line end dropped and, for a passphrase, its surrounding double quotes.
std::string parse_psk(const std::string &output);

// UCI encryption of the uplink: "none" for open networks, else "psk" when the
// word names WPA-PSK, "psk2" when it names only WPA2-PSK, "psk" otherwise.
std::string encryption_for(const std::string &key_mgmt);

// The uci commands that turn the device into a repeater of the paired
// network, in order, values as single-quoted shell words; the last one
// commits.
std::vector<std::string> wisp_commands(const std::string &ssid, const std::string &key_mgmt,
                                       const std::string &psk);

}  // namespace wpsextend
