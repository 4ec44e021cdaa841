/*
 * Turns wpa_cli output after a WPS pairing into an SSID, a key management word and a passphrase.
 * From these it builds the ordered uci commands for repeater mode. Each value placed in a command
 * passes through quoted.
 */
#include "shell_word.h"
#include "pairing.h"

#include "nexcommon.h"

namespace wpsextend {

namespace {

// One single-quoted shell word.
std::string quoted(const std::string &value)
{
    return base::shell_word(value);
}

void strip_line_end(std::string &s)
{
    // Drops any run of trailing CR and LF, so "abc\r\n" becomes "abc".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
}

bool contains(const std::string &s, const char *what)
{
    return s.find(what) != std::string::npos;
}

}  // namespace

SsidResult parse_ssid(const std::string &output)
{
    const auto open = output.find('"');
    if (open == std::string::npos) return {"", 1};
    // The closing quote is the last one: wpa_cli prints the SSID between
    // quotes unchanged, so a quote inside the name must not end it.
    const auto close = output.rfind('"');
    // close equals open only when the output holds one quote; for "\"home\"\n" open is 0 and close
    // is 5, giving "home".
    if (close == open) return {"", 2};
    return {output.substr(open + 1, close - open - 1), 0};
}

std::optional<std::string> parse_key_mgmt(const std::string &status)
{
    for (std::size_t start = 0; start < status.size();) {
        std::size_t end = status.find('\n', start);
        if (end == std::string::npos) end = status.size();
        std::string line = status.substr(start, end - start);
        start = end + 1;
        if (!contains(line, "key_mgmt")) continue;
        strip_line_end(line);
        // For "key_mgmt=WPA2-PSK\n" the line end is stripped and substr(9) leaves "WPA2-PSK". A
        // matching line of nine characters or fewer gives empty text, not nullopt.
        return line.size() > 9 ? line.substr(9) : std::string();
    }
    return std::nullopt;
}

std::string parse_psk(const std::string &output)
{
    std::string psk = output;
    strip_line_end(psk);
    // A value quoted at both ends is unwrapped, so "\"pass\"" becomes "pass"; anything else is
    // kept whole.
    if (psk.size() >= 2 && psk.front() == '"' && psk.back() == '"')
        psk = psk.substr(1, psk.size() - 2);
    return psk;
}

std::string encryption_for(const std::string &key_mgmt)
{
    if (contains(key_mgmt, "NONE")) return "none";
    // NONE is tested first and WPA-PSK before WPA2-PSK, so "WPA-PSK WPA2-PSK" gives psk. An empty
    // word, as configure passes after a status error, also gives psk.
    if (contains(key_mgmt, "WPA-PSK")) return "psk";
    if (contains(key_mgmt, "WPA2-PSK")) return "psk2";
    return "psk";
}

std::vector<std::string> wisp_commands(const std::string &ssid, const std::string &key_mgmt,
                                       const std::string &psk)
{
    std::vector<std::string> c = {
        "uci set network.wan.disabled=1",
        "uci set wireless.@wifi-iface[1].disabled=0",
        "uci set system.@system[0].isconfig=1",
        "uci set dhcp.lan.ignore=0",
        "uci set dhcp.lan.enabled=1",
        "uci set dhcp.lan.ra=server",
        "uci set wireless.default_wisp_radio0.network=wwan",
        "uci set wireless.default_wisp_radio0.wds=0",
        "uci set wireless.radio0.htmode=HT40",
        "uci set wireless.default_wisp_radio0.ssid=" + quoted(ssid),
    };
    const std::string enc = encryption_for(key_mgmt);
    if (enc == "none") {
        c.push_back("uci set wireless.default_wisp_radio0.encryption=none");
        c.push_back("uci set wireless.default_radio0.encryption=none");
    } else {
        // The device's own access point takes the uplink's security and key.
        c.push_back("uci set wireless.default_wisp_radio0.encryption=" + enc);
        c.push_back("uci set wireless.default_wisp_radio0.key=" + quoted(psk));
        c.push_back("uci set wireless.default_radio0.encryption=" + enc);
        c.push_back("uci set wireless.default_radio0.key=" + quoted(psk));
    }
    // The device's own network is named after the uplink, so "home" becomes "home-EXT".
    c.push_back("uci set wireless.default_radio0.ssid=" + quoted(ssid + "-EXT"));
    c.push_back("uci set system.@system[0].isconfig=1");
    c.push_back("uci set system.@system[0].workmode=wisp");
    c.push_back("uci set network.wwan=interface");
    c.push_back("uci set network.wwan.proto=dhcp");
    // uci only stages each set; this single commit writes them all.
    c.push_back("uci commit");
    return c;
}

}  // namespace wpsextend
